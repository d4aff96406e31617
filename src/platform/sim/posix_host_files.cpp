// The simulated machine's files: the POSIX DOS layer over its directory.
#include "platform/posix/host_dos_files.h"
#include "platform/sim/sim_files.h"

namespace kumo::sim {

std::unique_ptr<platform::DosFiles> make_host_files(const std::filesystem::path& root) {
  platform::posix::DriveMap drives;
  drives.roots = {};  // only A:, so no test can reach the host's own files
  drives.roots[0] = root;
  drives.current = "A:\\";
  return std::make_unique<platform::posix::HostDosFiles>(drives);
}

}  // namespace kumo::sim
