/*
 * Provides the two 32-byte server keys, each taken from a base64 environment variable when set,
 * otherwise read from or created in a file under <dataDir>/keys. Key files are opened without
 * following symlinks, must be regular files and must hold exactly 32 bytes. New keys come from
 * libsodium's random source and appear under their real name only by hard-linking a fully written,
 * synced temporary file. Every failure throws std::runtime_error with a German message.
 */
#include "app/secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace quandel::app {

namespace {
namespace fs = std::filesystem;

// Tries the four base64 alphabets in turn, ignoring whitespace, and accepts the first that decodes
// to exactly 32 bytes; a decode giving fewer bytes falls through to the next variant.
Key32 fromBase64(const std::string& text, const char* name) {
  Key32 key{};
  std::size_t length = 0;
  for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_URLSAFE,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
    if (sodium_base642bin(key.data(), key.size(), text.data(), text.size(), " \t\r\n", &length,
                          nullptr, variant) == 0 &&
        length == key.size()) {
      return key;
    }
  }
  // The buffer may hold partly decoded key bytes, so it is wiped before throwing.
  sodium_memzero(key.data(), key.size());
  throw std::runtime_error(std::string(name) +
                           " ist kein gültiger Schlüssel: erwartet werden 32 Bytes in Base64.");
}

// Loops because read may return fewer bytes than asked; a zero or error return before the end
// means a short or unreadable file. One further read must then hit end of file, so a 33-byte file
// fails too.
bool readAll(int fd, unsigned char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  unsigned char extra;
  return ::read(fd, &extra, 1) == 0;  // exactly the key, nothing more
}

// fsync runs before the caller closes and links the file, so the key is on disk before it appears
// under its real name.
bool writeAll(int fd, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

Key32 loadOrCreate(const fs::path& path) {
  Key32 key{};
  // O_NOFOLLOW makes a symlink at the key path fail to open instead of being followed.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, key.data(), key.size());
    // Keys left readable for others are tightened rather than refused.
    if (ok && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
    // A present but unusable key file is an error and is never replaced; only a missing file
    // (ENOENT) leads to a new key.
    if (!ok) {
      throw std::runtime_error("Die Schlüsseldatei " + path.string() +
                               " ist beschädigt. Stell sie aus der Sicherung wieder her.");
    }
    return key;
  }
  if (errno != ENOENT) {
    throw std::runtime_error("Die Schlüsseldatei " + path.string() + " lässt sich nicht lesen.");
  }
  randombytes_buf(key.data(), key.size());
  // Written under a temporary name and renamed, so a crash never leaves half a key behind.
  fs::path temp = path;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // A temporary left by an interrupted earlier run is unlinked just before, because O_EXCL refuses
  // an existing file; mode 0600 keeps the new key private from creation on.
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || !writeAll(fd, key.data(), key.size())) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("Die Schlüsseldatei " + path.string() +
                             " lässt sich nicht anlegen. Prüf die Rechte am Datenverzeichnis.");
  }
  ::close(fd);
  // link, unlike rename, refuses to replace an existing path, so a key created meanwhile by
  // another process is kept and the recursive call reads it.
  if (::link(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    if (errno == EEXIST) return loadOrCreate(path);  // another instance was faster
    throw std::runtime_error("Die Schlüsseldatei " + path.string() + " lässt sich nicht anlegen.");
  }
  ::unlink(temp.c_str());
  return key;
}
}  // namespace

// sodium_init must succeed before the base64 decoder or randombytes_buf is used. The keys
// directory is created and set to 0700 only when at least one key comes from a file.
Secrets loadSecrets(const Config& config, const EnvLookup& env) {
  if (sodium_init() < 0) throw std::runtime_error("Die Kryptobibliothek startet nicht.");
  Secrets secrets;
  auto tokenEnv = env("QUANDEL_TOKEN_KEY");
  auto secretEnv = env("QUANDEL_SECRET_KEY");
  fs::path dir = fs::path(config.dataDir) / "keys";
  if (!tokenEnv || !secretEnv) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      throw std::runtime_error("Das Datenverzeichnis " + config.dataDir +
                               " lässt sich nicht anlegen. Prüf den Pfad und die Rechte.");
    }
    ::chmod(dir.c_str(), 0700);
  }
  // The two keys are resolved independently, so one may come from the environment and the other
  // from its file.
  secrets.tokenKey = tokenEnv ? fromBase64(*tokenEnv, "QUANDEL_TOKEN_KEY")
                              : loadOrCreate(dir / "token.key");
  secrets.secretKey = secretEnv ? fromBase64(*secretEnv, "QUANDEL_SECRET_KEY")
                                : loadOrCreate(dir / "secret.key");
  return secrets;
}

}  // namespace quandel::app
