#include "platform/win32/private_access.h"

namespace kumo::platform::win32 {

PrivateAccess::PrivateAccess() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user_.resize(size);
  const bool have_user =
      size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
  CloseHandle(token);
  if (!have_user) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  list_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
  auto* acl = reinterpret_cast<ACL*>(list_.data());
  if (!InitializeAcl(acl, static_cast<DWORD>(list_.size()), ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return;
  }
  attributes_ = {.nLength = sizeof(attributes_),
                 .lpSecurityDescriptor = &descriptor_,
                 .bInheritHandle = FALSE};
  ready_ = true;
}

}  // namespace kumo::platform::win32
