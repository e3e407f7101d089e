// What the chat's views reach of making files and importing documents,
// through the App's link.
#include "AppModel/AppModel.hpp"

namespace orvik {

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
