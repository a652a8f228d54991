// A multipart upload as the handler sees it: small text fields in memory, files already on disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quandel::http {

struct UploadedFile {
  std::string field;        // form field name
  std::string fileName;     // as the client named it (untrusted; never use it as a path)
  std::string contentType;  // as the client declared it (untrusted)
  std::string path;         // temporary file; removed after the handler returns unless moved away
  std::uint64_t size = 0;
};

struct Upload {
  std::multimap<std::string, std::string> fields;
  std::vector<UploadedFile> files;

  std::optional<std::string> field(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace quandel::http
