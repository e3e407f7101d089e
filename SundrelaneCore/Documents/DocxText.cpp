#include "Documents/DocxText.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Library/DocumentError.hpp"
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

// What holding a part's XML and the text made of it costs, counted before it is parsed.
struct XmlCost {
  std::size_t elements = 0;      // start tags, and comments, processing instructions and CDATA
  std::size_t textRuns = 0;      // runs between tags holding more than white space (each one node)
  std::size_t attributes = 0;    // "=" inside tags
  std::size_t outsideBytes = 0;  // bytes between tags: the most text the runs can give

  // The most text the body can give: its runs, and one short mark (a tab, a line break, a hyphen of
  // three bytes) per element.
  std::size_t textBound() const noexcept { return outsideBytes + 3 * elements; }

  // Bytes of memory the parsed tree takes at most (a node of 64 bytes per element and per text run, 40
  // per attribute) and the walk over it (up to 64 bytes per element waiting to be visited).
  std::size_t treeBytes() const noexcept { return 64 * (elements + textRuns) + 40 * attributes + 64 * elements; }
};

XmlCost costOf(std::string_view xml) {
  XmlCost cost;
  bool runHasText = false;
  const auto endRun = [&] {
    if (runHasText) ++cost.textRuns;
    runHasText = false;
  };
  // Comments, processing instructions and CDATA end only at their own closing marks, whatever they hold.
  const auto skipTo = [&](std::size_t from, std::string_view end) {
    const std::size_t at = xml.find(end, from);
    return at == std::string_view::npos ? xml.size() : at + end.size();
  };
  std::size_t i = 0;
  while (i < xml.size()) {
    const char c = xml[i];
    if (c != '<') {
      ++cost.outsideBytes;
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') runHasText = true;
      ++i;
      continue;
    }
    endRun();
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = skipTo(i + 9, "]]>");
      cost.outsideBytes += end - i;
      ++cost.textRuns;
      i = end;
      continue;
    }
    if (rest.starts_with("<!--") || rest.starts_with("<?")) {
      ++cost.elements;
      i = skipTo(i + 2, rest[1] == '?' ? "?>" : "-->");
      continue;
    }
    if (!rest.starts_with("</")) ++cost.elements;
    // A tag ends at the first ">" outside a quoted attribute value.
    char quote = 0;
    for (++i; i < xml.size(); ++i) {
      const char t = xml[i];
      if (quote != 0) {
        if (t == quote) quote = 0;
      } else if (t == '"' || t == '\'') {
        quote = t;
      } else if (t == '=') {
        ++cost.attributes;
      } else if (t == '>') {
        break;
      }
    }
    ++i;
  }
  endRun();
  return cost;
}

// XML of a file is parsed only when it declares no document type: a DTD could define entities that
// expand without bound or reach outside the file. The tree is built in `xml` itself (no copy), and only
// when it and the text made of it fit maxPartMemory; a part of millions of tiny elements is refused
// before it costs anything. Gives the bound of the body's text.
std::size_t parseXml(std::string& xml, pugi::xml_document& document) {
  if (xml.find("<!DOCTYPE") != std::string::npos || xml.find("<!doctype") != std::string::npos ||
      xml.find("<!ENTITY") != std::string::npos)
    throw DocumentError::unreadable();
  const XmlCost cost = costOf(xml);
  if (xml.size() + cost.textBound() + cost.treeBytes() > maxPartMemory) throw DocumentError::unreadable();
  // parse_default leaves out parse_doctype: pugixml never expands an entity other than the five built in.
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw DocumentError::unreadable();
  return cost.textBound();
}

std::string_view localName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The main part's name from the package relationships, "word/document.xml" when they do not say.
std::string mainPartName(const Package& package) {
  std::optional<std::string> relationships = package.part("_rels/.rels");
  if (relationships) {
    pugi::xml_document xml;
    parseXml(*relationships, xml);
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

// Walks the body in document order without recursion, so deep nesting cannot exhaust the stack. The text
// is kept within `textBound` (see XmlCost), reserved at once so that it never moves while it grows.
std::string bodyText(const pugi::xml_node& body, std::size_t textBound) {
  struct Visit {
    pugi::xml_node node;
    bool leaving = false;     // visited again once its children are done, for what ends it
    std::size_t start = 0;    // the text's length when the node was entered
  };
  std::string out;
  out.reserve(textBound + 4);  // with room for the scalar that may pass the bound
  const auto appendRun = [&](std::string_view run) {
    if (Text::isValidUTF8(run)) {
      if (run.size() > textBound - std::min(out.size(), textBound)) throw DocumentError::unreadable();
      out += run;
      return;
    }
    // Mended in place, scalar by scalar: an ill-formed byte becomes U+FFFD, three times as long, and a
    // run that grows past the bound so is no document any writer makes.
    Text::forEachScalar(run, [&](char32_t scalar) {
      Text::appendScalar(out, scalar);
      if (out.size() > textBound) throw DocumentError::unreadable();
    });
  };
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
      appendRun(visit.node.text().get());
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
  std::optional<std::string> main = package.part(mainPartName(package));
  if (!main) throw DocumentError::unreadable();
  pugi::xml_document xml;
  const std::size_t textBound = parseXml(*main, xml);
  const pugi::xml_node root = xml.document_element();
  pugi::xml_node body;
  for (const pugi::xml_node& child : root.children())
    if (localName(child) == "body") body = child;
  if (!body) throw DocumentError::unreadable();
  return bodyText(body, textBound);
}

}  // namespace sundrelane::DocxText
