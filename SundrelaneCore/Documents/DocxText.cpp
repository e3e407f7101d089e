#include "Documents/DocxText.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Documents/DocumentError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::DocxText {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};

class Package {
 public:
  explicit Package(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) throw DocumentError::unreadable();
    archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive_) {
      zip_source_free(source);
      throw DocumentError::unreadable();
    }
  }

  // The unpacked part, or nothing when the package has no such part. Counts the bytes as they come out
  // of the decompressor: a header may understate them.
  std::optional<std::string> part(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
      throw DocumentError::unreadable();
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxPartBytes) throw DocumentError::unreadable();
    const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) throw DocumentError::unreadable();
    std::string out;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
      if (got < 0) throw DocumentError::unreadable();
      if (got == 0) break;
      if (out.size() + static_cast<std::size_t>(got) > maxPartBytes) throw DocumentError::unreadable();
      out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return out;
  }

 private:
  std::unique_ptr<zip_t, ArchiveCloser> archive_;
};

// XML of a file is parsed only when it declares no document type: a DTD could define entities that
// expand without bound or reach outside the file.
pugi::xml_document parseXml(const std::string& xml) {
  if (xml.find("<!DOCTYPE") != std::string::npos || xml.find("<!doctype") != std::string::npos ||
      xml.find("<!ENTITY") != std::string::npos)
    throw DocumentError::unreadable();
  pugi::xml_document document;
  // parse_default leaves out parse_doctype: pugixml never expands an entity other than the five built in.
  const pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw DocumentError::unreadable();
  return document;
}

std::string_view localName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The main part's name from the package relationships, "word/document.xml" when they do not say.
std::string mainPartName(const Package& package) {
  const std::optional<std::string> relationships = package.part("_rels/.rels");
  if (relationships) {
    const pugi::xml_document xml = parseXml(*relationships);
    for (const pugi::xml_node& relation : xml.document_element().children()) {
      if (localName(relation) != "Relationship") continue;
      const std::string_view type = relation.attribute("Type").value();
      if (!type.ends_with("/officeDocument")) continue;
      std::string target = relation.attribute("Target").value();
      while (!target.empty() && target.front() == '/') target.erase(0, 1);
      if (!target.empty()) return target;
    }
  }
  return "word/document.xml";
}

// Walks the body in document order without recursion, so deep nesting cannot exhaust the stack.
std::string bodyText(const pugi::xml_node& body) {
  struct Visit {
    pugi::xml_node node;
    bool leaving = false;     // visited again once its children are done, for what ends it
    std::size_t start = 0;    // the text's length when the node was entered
  };
  std::string out;
  std::vector<Visit> pending{{body, false, 0}};
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    const std::string_view name = localName(visit.node);
    if (visit.leaving) {
      if (name == "p") {
        out += '\n';
      } else if (name == "tc") {  // a cell's last paragraph ends the cell, not a line
        while (out.size() > visit.start && out.back() == '\n') out.pop_back();
        out += '\t';
      } else if (name == "tr") {
        if (out.size() > visit.start && out.back() == '\t') out.pop_back();
        out += '\n';
      }
      continue;
    }
    if (name == "t") {
      out += Text::decodeUTF8Lossy(visit.node.text().get());
      continue;
    }
    if (name == "tab") { out += '\t'; continue; }
    if (name == "br" || name == "cr") { out += '\n'; continue; }
    if (name == "noBreakHyphen") { out += "\u2011"; continue; }
    if (name == "del" || name == "instrText" || name == "delText" || name == "sectPr" || name == "pPr" ||
        name == "rPr" || name == "tblPr" || name == "tblGrid" || name == "trPr" || name == "tcPr" ||
        name == "drawing" || name == "pict" || name == "object")
      continue;
    pending.push_back({visit.node, true, out.size()});
    const std::size_t firstChild = pending.size();
    for (const pugi::xml_node& child : visit.node.children())
      if (child.type() == pugi::node_element) pending.push_back({child, false, 0});
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
  }
  return out;
}

}  // namespace

std::string plainText(std::string_view bytes) {
  const Package package(bytes);
  const std::optional<std::string> main = package.part(mainPartName(package));
  if (!main) throw DocumentError::unreadable();
  const pugi::xml_document xml = parseXml(*main);
  const pugi::xml_node root = xml.document_element();
  pugi::xml_node body;
  for (const pugi::xml_node& child : root.children())
    if (localName(child) == "body") body = child;
  if (!body) throw DocumentError::unreadable();
  return bodyText(body);
}

}  // namespace sundrelane::DocxText
