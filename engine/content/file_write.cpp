/*
 * Carries output to its target through a temporary file in the same folder, so the last step is a
 * rename within one folder. The constructor checks the target and opens the temporary file,
 * write() fills it, and commit() flushes, closes, checks the target again and renames. Three
 * members hold the state between calls: the descriptor, the temporary path and the first error.
 * Once an error is set, later writes and the commit do no work and report it.
 */
#include "engine/content/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace eng {
namespace fs = std::filesystem;

Result<> writable_target(const fs::path& target) {
  std::error_code ec;
  const fs::file_status s = fs::symlink_status(target, ec);  // nothing there is an error too
  // Tested before ec, because a missing target sets ec as well and is a valid answer here.
  if (s.type() == fs::file_type::not_found) {
    // A path such as "out/" has an empty last part, so there is no name to create.
    if (target.filename().empty()) return Error{target.string() + " names a folder, not a file"};
    return {};
  }
  if (ec) return Error{"cannot look at " + target.string() + ": " + ec.message()};
  const char* what = nullptr;
  switch (s.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::symlink: what = "a symbolic link"; break;
    case fs::file_type::directory: what = "a folder"; break;
    case fs::file_type::character:
    case fs::file_type::block: what = "a device"; break;
    case fs::file_type::fifo: what = "a FIFO"; break;
    case fs::file_type::socket: what = "a socket"; break;
    default: what = "something else"; break;
  }
  return Error{target.string() + " is " + what + ", not a regular file"};
}

FileWrite::FileWrite(fs::path target) : target_(std::move(target)) {
  if (auto writable = writable_target(target_); !writable) {
    error_ = writable.error();
    return;
  }
  const fs::path dir = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  const std::string stem = "." + target_.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  int open_error = EEXIST;
  // Only a name already taken (EEXIST) is worth another number; any other error ends the loop at
  // once.
  for (int attempt = 0; attempt < 100 && fd_ < 0 && open_error == EEXIST; ++attempt) {
    const fs::path candidate = dir / (stem + "-" + std::to_string(attempt));
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Recorded only once the file is ours, so discard() never unlinks a file that was already
    // there.
    if (fd_ >= 0) temp_ = candidate;
    else open_error = errno;
  }
  if (fd_ < 0) {
    fail(std::strerror(open_error));
    return;
  }
  // The new file stands in for the old one: it keeps the old one's permissions.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) (void)::fchmod(fd_, old.st_mode & 07777);
}

FileWrite::~FileWrite() { discard(); }

bool FileWrite::write(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (ok() && left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    // A signal arrived before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? std::strerror(errno) : "nothing more could be written");
      break;
    }
    // A write may be partial: with 10 bytes left and n = 4, the next round writes the other 6.
    p += n;
    left -= std::size_t(n);
  }
  return ok();
}

bool FileWrite::write(std::string_view text) {
  return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<> FileWrite::commit() {
  if (!ok()) return Error{error_};
  // A full disk may show only here: on the flush, or on the close.
  if (::fsync(fd_) != 0) {
    fail(std::strerror(errno));
    return Error{error_};
  }
  const int fd = fd_;
  // Cleared before the close, so that discard() cannot close the same descriptor number twice.
  fd_ = -1;
  if (::close(fd) != 0) {
    fail(std::strerror(errno));
    return Error{error_};
  }
  if (auto writable = writable_target(target_); !writable) {  // something else came there meanwhile
    error_ = writable.error();
    discard();
    return Error{error_};
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(std::strerror(errno));
    return Error{error_};
  }
  temp_.clear();
  return {};
}

void FileWrite::fail(const std::string& why) {
  // The first fault is kept, since later ones may only follow from it.
  if (error_.empty()) error_ = "cannot write " + target_.string() + ": " + why;
  discard();
}

void FileWrite::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

Result<> write_file(const fs::path& target, std::string_view bytes) {
  FileWrite file(target);
  if (!file.write(bytes)) return Error{file.error()};
  return file.commit();
}

}  // namespace eng
