#pragma once

// The files of the older content tree that the devserver serves itself.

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

// The older flow's browsing demo (older_demo_tree.cpp).
const std::vector<DemoFile>& olderDemoFiles();

}  // namespace ovk::dev
