/*
 * Adds one topic with three narrated lessons to the model, together with the media they name: a
 * generated tone, a PDF and a Word document. makeDocx turns lines into paragraphs, sets them into
 * XML parts and hands those to storedZip, which writes the entries while gathering the directory
 * it appends after them. Lessons refer to files by name, so the names given to the lesson helper
 * must equal the keys put into model.media.
 */
#include "model/read_along_demo.h"

#include "demo_model.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ovk::dev {

namespace {

// Bitwise CRC-32 in the reflected form zip uses: start with all ones, shift right, invert at the
// end. Empty data gives 0.
std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char c : data) {
    crc ^= c;
    // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Low byte first, as zip requires whatever the host's byte order: 0x4b50 is written as 50 4b.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A zip archive of uncompressed entries.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    // Taken before the local header is written, because the directory entry must point at that
    // header's first byte.
    const auto offset = std::uint32_t(out.size());
    const std::uint32_t crc = crc32(data);
    // Local and central headers share most fields in the same order; the central one adds its
    // extra fields around them.
    const auto header = [&](std::string& to, bool central) {
      put32(to, central ? 0x02014b50u : 0x04034b50u);
      if (central) put16(to, 20);  // made by
      put16(to, 20);               // needed to extract
      put16(to, 0);                // flags
      put16(to, 0);                // stored
      put16(to, 0);                // time
      put16(to, 0x21);             // date: 1980-01-01
      put32(to, crc);
      // Compressed and uncompressed size are equal because the data is stored as it is.
      put32(to, std::uint32_t(data.size()));
      put32(to, std::uint32_t(data.size()));
      put16(to, std::uint32_t(name.size()));
      put16(to, 0);  // extra
      if (central) {
        put16(to, 0);  // comment
        put16(to, 0);  // disk
        put16(to, 0);  // internal attributes
        put32(to, 0);  // external attributes
        put32(to, offset);
      }
      to += name;
    };
    header(out, false);
    out += data;
    header(directory, true);
  }
  // Must be read before the directory is appended, since the end record gives the position where
  // the directory begins.
  const auto start = std::uint32_t(out.size());
  out += directory;
  put32(out, 0x06054b50u);
  put16(out, 0);
  put16(out, 0);
  put16(out, std::uint32_t(entries.size()));
  put16(out, std::uint32_t(entries.size()));
  put32(out, std::uint32_t(directory.size()));
  put32(out, start);
  put16(out, 0);
  return out;
}

}  // namespace

std::string makeDocx(const std::string& text) {
  std::string paragraphs;
  std::size_t from = 0;
  // The <= lets the text after the last newline through even if it is empty: "a\n" gives two
  // paragraphs, the second empty, and empty text gives one.
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    paragraphs += "<w:p><w:r><w:t>" + text.substr(from, end - from) + "</w:t></w:r></w:p>";
    from = end + 1;
  }
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
      paragraphs + "</w:body></w:document>";
  // The name word/document.xml also stands in the content types and the relationship target, so
  // all three must change together.
  return storedZip({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}});
}

void addReadAlongDemo(DemoModel& model) {
  model.topics.push_back({kReadAlongTopicId, 1, "Money and shopping"});
  model.media["money-narration.wav"] = {"audio/wav", makeWavTone(12.0, 8000, 330.0)};
  model.media["counting-coins.pdf"] = {
      "application/pdf",
      makePdf({"Counting coins", "1, 5, 10 and 20 shilling coins", "Count the coins in your pocket."})};
  model.media["shopping-list.docx"] = {
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      makeDocx("Shopping list maths\nTwo loaves of bread at 60 shillings each.\nHow much change from 200?")};
  const auto lesson = [&](int id, const char* name, const char* notes) {
    DemoLesson l;
    l.id = id;
    l.topicId = kReadAlongTopicId;
    l.name = name;
    l.mediaType = "audio";
    l.mediaFile = "money-narration.wav";
    // The narration is listed under READ_NOTES as well as being the lesson's main media file.
    l.media = {{"READ_NOTES", "money-narration.wav"}};
    l.notesFile = notes;
    model.lessons.push_back(l);
  };
  lesson(2300, "Counting coins", "counting-coins.pdf");
  lesson(2301, "Shopping list maths", "shopping-list.docx");
  // An empty file name is how a lesson goes without notes.
  lesson(2302, "Making change", "");
}

}  // namespace ovk::dev
