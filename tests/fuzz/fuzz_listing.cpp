// Feeds arbitrary bytes to morvana-trace --from as a listing (text or JSON
// Lines: its first line says which) and every output of the run it tells:
// the text listing, the picture, the page and the JSON Lines. Whatever the
// bytes, the reader ends with the run or with an error naming a line, and
// every output is valid UTF-8: the picture and the page well-formed XML
// (read by expat), the page with exactly its own two script elements, and
// each JSON line one JSON value as RFC 8259 defines it.
#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "from_listing.h"
#include "fuzz_check.h"
#include "json_value.h"
#include "shown_text.h"
#include "writer.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ValidUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();)
    if (listing::NextCodePoint(text, at) == listing::kInvalidUtf8) return false;
  return true;
}

bool WellFormedXml(const std::string& text) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  const bool ok = XML_Parse(parser, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
  if (!ok)
    std::fprintf(stderr, "expat: %s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser)),
                 XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return ok;
}

size_t Occurrences(const std::string& text, const char* what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// "line N: ..." with N from 1, or one of the messages about the listing's processes.
bool NamesALine(const std::string& error) {
  int line = 0;
  if (std::sscanf(error.c_str(), "line %d: ", &line) == 1) return line >= 1;
  return error == "no process in the listing" || error.rfind("the listing has ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return -1;  // a few dozen entries say all a longer listing would
  // The outputs in memory where there is a tmpfs: a full disk is no finding.
  static const std::string base =
      std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/morvana-fuzz-listing-" + std::to_string(getpid());
  const std::string svgPath = base + ".svg", pagePath = base + ".html", jsonPath = base + ".jsonl";

  FILE* in = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::fopen("/dev/null", "rb");
  char* listed = nullptr;
  size_t listedSize = 0;
  FILE* text = open_memstream(&listed, &listedSize);

  trace::Options options;
  options.fromPath = "listing";
  std::vector<std::unique_ptr<trace::Writer>> owned;
  owned.push_back(trace::TextListing(text));
  owned.push_back(trace::SvgPicture(svgPath));
  owned.push_back(trace::HtmlPage(pagePath, options));
  owned.push_back(trace::JsonListing(jsonPath, options));
  std::vector<trace::Writer*> writers;
  std::string error, note;
  for (auto& w : owned) {
    FUZZ_CHECK(w->Open(&error), "the outputs open");
    writers.push_back(w.get());
  }

  trace::EndEvent end;
  const bool drawn = trace::DrawListingFrom(in, 1, writers, end, &error, &note);
  std::fclose(in);
  if (!drawn) {
    FUZZ_CHECK(NamesALine(error), "a listing not drawn is an error naming a line");
    owned.clear();
    std::fclose(text);
    std::free(listed);
    return 0;
  }
  FUZZ_CHECK(note.empty() || note.rfind("ends early at line ", 0) == 0, "a cut listing says where it ends");
  for (trace::Writer* w : writers) FUZZ_CHECK(w->End(end, &error), "every output is written");
  owned.clear();
  std::fclose(text);
  const std::string listing(listed, listedSize);
  std::free(listed);

  FUZZ_CHECK(ValidUtf8(listing), "the text listing is UTF-8");
  FUZZ_CHECK(WellFormedXml(Read(svgPath)), "the picture is well-formed XML");
  const std::string page = Read(pagePath);
  FUZZ_CHECK(WellFormedXml(page), "the page is well-formed XML");
  FUZZ_CHECK(Occurrences(page, "<script") == 2 && Occurrences(page, "</script") == 2,
             "the page has its own two script elements and no other");
  const std::string json = Read(jsonPath);
  size_t start = 0;
  for (size_t newline = json.find('\n'); newline != std::string::npos; newline = json.find('\n', start)) {
    listing::JsonValue value;
    std::string why;
    FUZZ_CHECK(listing::ParseJson(std::string_view(json).substr(start, newline - start), value, &why),
               "each JSON line is JSON in UTF-8");
    start = newline + 1;
  }
  FUZZ_CHECK(start == json.size(), "the JSON Lines end with a newline");
  return 0;
}
