// Media the demo model serves, written by code so the repository holds no
// binary files.
#include "demo_model.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace ovk::dev {

namespace {

// Appends the low `bytes` bytes of `value`, least significant first, as RIFF fields need: 0x1234
// in 2 bytes goes out as 34 12. `bytes` may be at most 4, since a shift by 32 would be undefined.
void putLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Text for a PDF literal string: backslash, parentheses escaped.
std::string pdfLiteral(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string makeWavTone(double seconds, int sampleRate, double frequency) {
  const auto samples = static_cast<std::uint32_t>(seconds * sampleRate);
  const std::uint32_t dataBytes = samples * 2;
  std::string out = "RIFF";
  // The RIFF size leaves out the 8 bytes up to its own end: 36 header bytes still follow, then the
  // samples.
  putLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLe(out, 16, 4);  // format chunk size
  putLe(out, 1, 2);   // PCM
  putLe(out, 1, 2);   // mono
  putLe(out, static_cast<std::uint32_t>(sampleRate), 4);
  putLe(out, static_cast<std::uint32_t>(sampleRate * 2), 4);  // byte rate
  putLe(out, 2, 2);                                           // block align
  putLe(out, 16, 2);                                          // bits per sample
  out += "data";
  putLe(out, dataBytes, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // The factor 0.3 keeps peaks near 9830, well inside 16 bits.
    const double v = 0.3 * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
    // Goes through the signed type first, because converting a negative double straight to an
    // unsigned type is undefined.
    putLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)), 2);
  }
  return out;
}

std::string makePdf(const std::vector<std::string>& pageTexts) {
  // Objects: 1 catalog, 2 page tree, 3 font, then per page a page and its content.
  std::vector<std::string> objects;
  std::string kids;
  const auto pageCount = pageTexts.size();
  // Page i (from 0) is object 4 + 2i and its content 5 + 2i, so two pages give "4 0 R 6 0 R ". The
  // pushes below must keep this order, as an object's number is its index plus one.
  for (std::size_t i = 0; i < pageCount; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pageCount; ++i) {
    const std::string stream = "BT /F1 24 Tf 72 720 Td (" + pdfLiteral(pageTexts[i]) + ") Tj ET";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    // /Length counts the stream's bytes alone, without the line breaks around it.
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                      "\nendstream");
  }

  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at its "N 0 obj" line; the first is 9, the
    // length of the "%PDF-1.4" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const auto xref = out.size();
  // The extra entry is object 0, the head of the free list.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    std::string num = std::to_string(offset);
    // Each entry must be exactly 20 bytes, hence the zero padding and the blank before the line
    // break: 9 becomes "0000000009 00000 n ".
    out += std::string(10 - num.size(), '0') + num + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace ovk::dev
