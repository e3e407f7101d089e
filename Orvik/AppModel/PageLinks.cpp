#include <QString>
#include <QStringList>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Library/PageID.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The title a page path stands for when no page list holds it: its last piece, hyphens as spaces, every
// word capitalised ("projects/garden-plan" gives "Garden Plan").
std::string titleFromPath(const std::string& path) {
  const QStringList pieces = QString::fromStdString(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString last = pieces.isEmpty() ? QString::fromStdString(path) : pieces.last();
  last.replace(QLatin1Char('-'), QLatin1Char(' '));
  QStringList words = last.split(QLatin1Char(' '));
  for (QString& word : words) {
    word = word.toLower();
    if (!word.isEmpty()) word[0] = word[0].toUpper();
  }
  return words.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

AppModel::ParsedSource AppModel::parseSource(const std::string& source) {
  const auto hash = source.find('#');
  if (hash == std::string::npos) return {std::nullopt, source};
  const auto section = Uuid::parse(source.substr(0, hash));
  if (!section) return {std::nullopt, source};
  return {*section, source.substr(hash + 1)};
}

std::string AppModel::sourceLabel(const std::string& source) const {
  const ParsedSource parsed = parseSource(source);
  std::optional<Uuid> lookIn = parsed.wiki;
  if (!lookIn && !workspaces().empty()) lookIn = workspaces().front().id;
  std::optional<std::string> title;
  if (lookIn) {
    if (auto pages = allWikiPages().find(*lookIn); pages != allWikiPages().end()) {
      const auto page = std::find_if(pages->second.begin(), pages->second.end(),
                                     [&](const PageSummary& summary) { return summary.pageID.path() == parsed.path; });
      if (page != pages->second.end()) title = page->title;
    }
  }
  std::string label = title ? *title : titleFromPath(parsed.path);
  if (workspaces().size() > 1 && parsed.wiki) {
    const auto section = std::find_if(workspaces().begin(), workspaces().end(),
                                      [&](const Workspace& workspace) { return workspace.id == *parsed.wiki; });
    if (section != workspaces().end()) label += " · " + section->name;
  }
  return label;
}

void AppModel::openSource(const std::string& source) {
  const ParsedSource parsed = parseSource(source);
  const auto page = PageID::validated(parsed.path);
  if (!page) return;
  std::optional<Uuid> section = parsed.wiki;
  if (!section && !workspaces().empty()) section = workspaces().front().id;
  if (!section || !kbs().contains(*section)) return;
  setSidebarMode(SidebarMode::wiki);
  setSelectedPage(PageRef{*section, *page});
}

void AppModel::openPage(const std::string& name) {
  const std::string wanted = Text::trimWhitespace(Text::fold(name));
  const std::string slug = PageID::slugify(name);
  std::vector<Workspace> order = workspaces();
  std::optional<Uuid> currentSection;
  if (selectedPage()) currentSection = selectedPage()->workspaceID;
  else if (!order.empty()) currentSection = order.front().id;
  std::stable_partition(order.begin(), order.end(),
                        [&](const Workspace& workspace) { return workspace.id == currentSection; });
  for (const Workspace& workspace : order) {
    const auto found = allWikiPages().find(workspace.id);
    if (found == allWikiPages().end()) continue;
    const auto& pages = found->second;
    auto match = std::find_if(pages.begin(), pages.end(),
                              [&](const PageSummary& page) { return Text::fold(page.title) == wanted; });
    if (match == pages.end())
      match = std::find_if(pages.begin(), pages.end(), [&](const PageSummary& page) {
        return page.pageID.path() == name || page.pageID.slug() == slug;
      });
    if (match != pages.end()) {
      setSidebarMode(SidebarMode::wiki);
      setSelectedPage(PageRef{workspace.id, match->pageID});
      return;
    }
  }
  setInfoNotice("There is no page called “" + name + "” in your Library.");
}

}  // namespace orvik
