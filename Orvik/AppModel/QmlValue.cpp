#include "AppModel/QmlValue.hpp"

#include <QtGlobal>

#include "Library/PageID.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

QString pageText(const PageID& id) { return QString::fromStdString(id.path()); }

}  // namespace

QVariantMap qmlFields(const PageRef& ref) {
  return {{"workspaceID", toQml(ref.workspaceID)}, {"pageID", pageText(ref.pageID)}};
}

QVariantMap qmlFields(const ChatDeletion& deletion) {
  return {{"id", toQml(deletion.id)}, {"title", toQml(deletion.title)}, {"isLocked", deletion.isLocked}};
}

QVariantMap qmlFields(const WikiDeletion& deletion) {
  return {{"workspaceID", toQml(deletion.workspaceID)},
          {"name", toQml(deletion.name)},
          {"folderPath", toQml(deletion.folderPath)},
          {"pageCount", toQml(deletion.pageCount)},
          {"holdsObsidian", toQml(deletion.holdsObsidian)}};
}

QVariantMap qmlFields(const Thought& thought) {
  return {{"text", toQml(thought.text)}, {"seconds", toQml(thought.seconds)}};
}

QVariantMap qmlFields(const PendingSend& pending) {
  QVariantList pages;
  if (pending.context)
    for (const auto& page : pending.context->pages) pages.append(qmlFields(page));
  return {{"id", toQml(pending.id)},
          {"text", toQml(pending.text)},
          {"findings", toQml(pending.findings)},
          {"contextPages", pages},
          {"chatID", toQml(pending.chatID)},
          {"providerKind", toQml(pending.providerKind)}};
}

QVariantMap qmlFields(const PIIFinding& finding) {
  return {{"kind", toQml(finding.kind)},
          {"text", toQml(finding.text)},
          {"location", toQml(finding.range.location)},
          {"length", toQml(finding.range.length)}};
}

QVariantMap qmlFields(const LockedChatHeader& header) {
  return {{"id", toQml(header.id)}, {"updatedAt", toQml(header.updatedAt)}, {"hidden", header.hidden}};
}

QVariantMap qmlFields(const PullProgress& progress) {
  return {{"status", toQml(progress.status)}, {"fraction", toQml(progress.fraction)}};
}

QVariantMap qmlFields(const PageSummary& summary) {
  return {{"pageID", pageText(summary.pageID)}, {"title", toQml(summary.title)}, {"updated", toQml(summary.updated)}};
}

QVariantMap qmlFields(const RetrievedPage& page) {
  return {{"pageID", pageText(page.pageID)}, {"title", toQml(page.title)},       {"excerpt", toQml(page.excerpt)},
          {"truncated", page.truncated},     {"wikiKey", toQml(page.wikiKey)},   {"wikiName", toQml(page.wikiName)}};
}

QVariantMap qmlFields(const ConversationRelator::Match& match) {
  return {{"id", toQml(match.id)}, {"title", toQml(match.title)}, {"sharedWords", toQml(match.sharedWords)}};
}

QVariantMap qmlFields(const GraphLayout::Point& point) { return {{"x", point.x}, {"y", point.y}}; }

void refuseFromQml(const char* owner, const char* property, const QVariant& value) {
#ifndef NDEBUG
  qWarning("%s.%s cannot take a %s from QML", owner, property, value.typeName() ? value.typeName() : "null");
#else
  Q_UNUSED(owner);
  Q_UNUSED(property);
  Q_UNUSED(value);
#endif
}

}  // namespace orvik
