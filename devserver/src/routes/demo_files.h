#pragma once

// The files of the legacy content tree that the devserver serves itself.

#include <string>
#include <vector>

namespace ovk::dev {

struct DemoFile {
  int id;
  std::string slug;
  std::string name;
  std::string mimeType;
  std::string type;  // the file type's name
  std::string bytes;
  int fileTypeId = 0;  // 2 read notes, 3 audio, 4 video, others documents; 0: none sent
};

// The legacy flow's browsing demo (legacy_demo_tree.cpp).
const std::vector<DemoFile>& legacyDemoFiles();

}  // namespace ovk::dev
