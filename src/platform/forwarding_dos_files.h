/*
 * Each call hands its arguments to the wrapped object and returns that object's result as it is,
 * errors included, so file handles and search contexts are the wrapped object's own. A derived
 * class overrides a call, adds its part and reaches the plain behaviour through inner(). Calls the
 * wrapped object makes on itself do not pass through those overrides.
 */
#pragma once
// DosFiles that passes every call on to another: a host or a test overrides
// only the calls it adds something to.

#include "platform/dos_files.h"

namespace kumo::platform {

class ForwardingDosFiles : public DosFiles {
 public:
  explicit ForwardingDosFiles(DosFiles& inner) : inner_(inner) {}

  dos::Result<std::uint16_t> open(std::string_view p, std::uint8_t m) override {
    return inner_.open(p, m);
  }
  dos::Result<std::uint16_t> create(std::string_view p, std::uint8_t a) override {
    return inner_.create(p, a);
  }
  // The three create calls are forwarded separately: a class that must notice each new file has to
  // override them all, since overriding create alone leaves the other two untouched.
  dos::Result<std::uint16_t> create_new(std::string_view p, std::uint8_t a) override {
    return inner_.create_new(p, a);
  }
  dos::Result<std::uint16_t> create_private(std::string_view p, std::uint8_t a) override {
    return inner_.create_private(p, a);
  }
  dos::Result<std::uint16_t> read(std::uint16_t h, std::span<std::uint8_t> b) override {
    return inner_.read(h, b);
  }
  dos::Result<std::uint16_t> write(std::uint16_t h, std::span<const std::uint8_t> b) override {
    return inner_.write(h, b);
  }
  dos::Result<std::uint32_t> seek(std::uint16_t h, std::int32_t o, std::uint8_t w) override {
    return inner_.seek(h, o, w);
  }
  dos::Result<void> close(std::uint16_t h) override { return inner_.close(h); }
  dos::Result<dos::FileTime> get_file_time(std::uint16_t h) override {
    return inner_.get_file_time(h);
  }
  dos::Result<void> set_file_time(std::uint16_t h, dos::FileTime t) override {
    return inner_.set_file_time(h, t);
  }
  dos::Result<std::uint8_t> get_attributes(std::string_view p) override {
    return inner_.get_attributes(p);
  }
  dos::Result<void> set_attributes(std::string_view p, std::uint8_t a) override {
    return inner_.set_attributes(p, a);
  }
  dos::Result<void> remove(std::string_view p) override { return inner_.remove(p); }
  dos::Result<void> rename(std::string_view a, std::string_view b) override {
    return inner_.rename(a, b);
  }
  // The context goes on by reference, so what the wrapped object stores in it is there for
  // find_next. A class that answers find_first itself must therefore answer find_next for that
  // context too.
  dos::Result<dos::FindData> find_first(std::string_view p, std::uint8_t a,
                                        dos::FindContext& c) override {
    return inner_.find_first(p, a, c);
  }
  dos::Result<dos::FindData> find_next(dos::FindContext& c) override { return inner_.find_next(c); }
  dos::Result<std::string> current_directory() override { return inner_.current_directory(); }
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override {
    return inner_.exec_overlay(program, arguments);
  }

 protected:
  // An override of open, say, calls inner().open(); a plain open() there would call itself again.
  DosFiles& inner() { return inner_; }

 private:
  // Not owned: the wrapped object must outlive this one.
  DosFiles& inner_;
};

}  // namespace kumo::platform
