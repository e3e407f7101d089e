// What the chat's views and the window's sheet table reach of making files and importing documents,
// through the App's link.
#include "AppModel/AppModel.hpp"

namespace orvik {

bool AppModel::fileSheetOpen() const { return documentsLink_.fileSheetOpen && documentsLink_.fileSheetOpen(); }

void AppModel::closeFileSheet() {
  if (documentsLink_.closeFileSheet) documentsLink_.closeFileSheet();
}

bool AppModel::importSheetOpen() const { return documentsLink_.importSheetOpen && documentsLink_.importSheetOpen(); }

void AppModel::closeImportSheet() {
  if (documentsLink_.closeImportSheet) documentsLink_.closeImportSheet();
}

void AppModel::openImport(std::optional<sundrelane::Attachment> attachment) {
  if (documentsLink_.openImport) documentsLink_.openImport(std::move(attachment));
}

void AppModel::openCreateFile(std::string instruction, std::optional<sundrelane::DocumentDraft> draft) {
  if (documentsLink_.openCreateFile) documentsLink_.openCreateFile(std::move(instruction), std::move(draft));
}

void AppModel::exportAnswer(const std::string& text) {
  if (documentsLink_.exportAnswer) documentsLink_.exportAnswer(text);
}

void AppModel::exportConversation() {
  if (documentsLink_.exportConversation) documentsLink_.exportConversation();
}

void AppModel::copyConversationAsMarkdown() {
  if (documentsLink_.copyConversationAsMarkdown) documentsLink_.copyConversationAsMarkdown();
}

}  // namespace orvik
