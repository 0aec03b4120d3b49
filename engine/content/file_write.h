// FileWrite: a file written whole or not at all, for the tools' outputs (a content pack, a level
// file, a picture, a table). The bytes go to a new temporary file beside the target; every
// write, the flush to disk and the close are checked, and only then is it renamed over the
// target. A full disk or any other failure leaves the old file as it was and no temporary file.
// The target must be a regular file or a new path: renaming over a symbolic link, a device, a
// FIFO or a folder would replace that entry itself, so those are refused.
// Depends on: POSIX (open, write, fsync, rename).
// Traps: the target's folder must exist and be writable (the temporary file lies in it). An old
// file keeps its permission bits, but not its owner or other hard links (it is a new file); a new
// one gets 0666 less the umask, as any created file. A process killed mid-write leaves its
// temporary file (".NAME.part-...") beside the target.
#pragma once

#include "engine/core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace eng {

/// Whether `target` may be written (a regular file or nothing there); the error says why not:
/// "out.pack is a symbolic link, not a regular file". Tools ask before their work starts, to
/// refuse such an output as bad usage.
Result<> writable_target(const std::filesystem::path& target);

/// The writer behind write_file, for output made in pieces. Nothing reaches the target before
/// commit(); a writer dropped uncommitted (or failed) removes its temporary file.
class FileWrite {
 public:
  /// Makes the temporary file; ok() says whether that worked.
  explicit FileWrite(std::filesystem::path target);
  ~FileWrite();
  FileWrite(const FileWrite&) = delete;
  FileWrite& operator=(const FileWrite&) = delete;

  bool ok() const { return error_.empty(); }
  /// "cannot write out.pack: No space left on device"; empty while all is well.
  const std::string& error() const { return error_; }

  /// Appends the bytes; false (and ok() false from then on) when any of them was not written.
  [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool write(std::string_view text);
  /// Flushes to disk, closes, and renames over the target; an error (also in error()) leaves the
  /// target untouched. After a failed write, the first fault.
  Result<> commit();

 private:
  void fail(const std::string& why);
  void discard();

  std::filesystem::path target_, temp_;
  int fd_ = -1;
  std::string error_;
};

/// `bytes` as the whole of `target`, by FileWrite; an error leaves the target untouched.
Result<> write_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace eng
