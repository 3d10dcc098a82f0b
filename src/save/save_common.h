// What the save store's layers share: byte buffers and the two kinds of failure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pourpaw {

using Bytes = std::vector<std::uint8_t>;

// Data that is not what it should be: a ciphertext that does not decrypt, a broken GZip
// stream, text that is not a record. Raised by the cipher, the compressor and the record reader.
class DataFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A save file that could not be read or written (Io), or whose content is damaged (Damaged).
// The message names the file and the reason.
class SaveDataError : public std::runtime_error {
  public:
    enum class Kind { Io, Damaged };
    SaveDataError(Kind kind, std::string path, std::string reason)
        : std::runtime_error("save file '" + path + "': " + reason),
          _kind(kind),
          _path(std::move(path)),
          _reason(std::move(reason)) {}
    Kind kind() const { return _kind; }
    const std::string& path() const { return _path; }
    const std::string& reason() const { return _reason; }

  private:
    Kind _kind;
    std::string _path;
    std::string _reason;
};

// A table entry fetched as a record type it is not.
class InvalidCastError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace pourpaw
