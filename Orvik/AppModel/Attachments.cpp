// Attaching documents to chats and removing them, and the document preview's opening.
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <memory>

#include "AppModel/AppModel.hpp"
#include "Documents/DocumentCancelled.hpp"
#include "Documents/DocumentError.hpp"
#include "Documents/DocumentReader.hpp"
#include "Platform/Bytes.hpp"
#include "Records/AttachmentContext.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// A document longer than this is read in parts by the local model.
constexpr std::size_t kLocalModelCharacters = 24'000;

// `count` with the digit grouping of the user's locale.
std::string grouped(std::size_t count) {
  return QLocale().toString(static_cast<qulonglong>(count)).toStdString();
}

std::string fileNameOf(const fs::path& file) { return file.filename().string(); }

}  // namespace

void AppModel::attachFiles() {
  if (selectedChat() == nullptr || !filePanel) return;
  FilePanelRequest request{"Choose PDF, Word, RTF or text files to ask about. They are read on this computer.\n" +
                               std::string(AttachmentContext::limitsDescription),
                           "Attach"};
  QPointer<AppModel> self(this);
  filePanel(std::move(request), [self](std::vector<fs::path> files) {
    if (!self || files.empty()) return;
    self->setErrorMessage(std::nullopt);
    self->setInfoNotice(std::nullopt);
    const auto target = self->selectedID();
    if (!target) return;
    // A run still going is not stopped: it goes on beside this one, and stop() reaches the newest.
    std::stop_source stop;
    self->attachRuns_.push_back(stop);
    self->attachTask = stop;
    self->runAttach(*target, std::move(files), stop);
  });
}

QCoro::Task<> AppModel::runAttach(Uuid target, std::vector<fs::path> files, std::stop_source stop) {
  QPointer<AppModel> self(this);
  // The reader's progress arrives on a worker thread; it is shown on the main thread while the run lasts.
  const auto running = std::make_shared<bool>(true);
  const DocumentReader::Progress progress = [self, running](const std::string& sentence) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, running, sentence] {
          if (self && *running) self->setAttachStatus(sentence);
        },
        Qt::QueuedConnection);
  };

  for (const fs::path& file : files) {
    if (stop.stop_requested()) break;
    const std::string fileName = fileNameOf(file);
    setAttachStatus("Reading " + fileName + "…");
    auto reading = onPool([file, progress, token = stop.get_token()] {
      return DocumentReader::readAllowingScans(file, DocumentReader::maxCharacters, progress, token);
    });
    auto read = co_await reading;
    if (!self) co_return;
    if (!read) {
      if (read.error().is<DocumentCancelled>()) break;
      setErrorMessage(fileName + ": " + read.error().sentenceOr(DocumentError::unreadable().what()));
      continue;
    }

    if (findConversation(target) == conversations_.end()) break;  // the chat was deleted: nothing to attach to
    Attachment attachment = std::move(read).value();
    std::error_code ignored;
    const fs::path location = fs::absolute(file, ignored);
    if (!location.empty()) attachment.bookmark = bytesOf(location.string());
    // A document read while a message is on its way joins its chat once that message has gone: it was not
    // part of what was sent, so it must not look as if it were.
    if (sendUnderWay()) {
      heldAttachments_.emplace_back(target, std::move(attachment));
      continue;
    }
    addAttachment(target, std::move(attachment));
  }

  *running = false;
  if (!self) co_return;
  std::erase(attachRuns_, stop);
  // A run going on beside this one keeps the progress line, and stop() then reaches it.
  if (attachRuns_.empty()) setAttachStatus(std::nullopt);
  if (attachTask == stop) attachTask = attachRuns_.empty() ? std::nullopt : std::optional(attachRuns_.back());
}

void AppModel::addAttachment(const Uuid& target, Attachment attachment) {
  const auto chat = findConversation(target);
  if (chat == conversations_.end()) return;
  std::size_t held = 0;
  for (const Attachment& kept : AttachmentContext::listOf(chat->attachments)) held += kept.characterCount();
  const std::size_t added = attachment.characterCount();
  if (held + added > AttachmentContext::maxStoredCharacters) {
    setErrorMessage("“" + attachment.name + "” would take this conversation past the document limit. It holds " +
                    grouped(held) + " of " + grouped(AttachmentContext::maxStoredCharacters) +
                    " characters. Remove a document first, or start a new conversation.");
    return;
  }
  const std::size_t index = static_cast<std::size_t>(chat - conversations_.begin());
  modifyConversations([&](ConversationList& list) {
    auto& attachments = list[index].attachments;
    if (!attachments) attachments.emplace();
    attachments->push_back(attachment);
  });
  persist(conversations_[index]);
  if (attachment.wasTruncated) {
    setInfoNotice("“" + attachment.name + "” is long, so Orvik kept only the first part (about " + grouped(added) +
                  " characters).");
  } else if (models().providerKind() == ProviderKind::ollama && added > kLocalModelCharacters) {
    setInfoNotice("“" + attachment.name +
                  "” is longer than your local model can read at once. When you send a message, Orvik will read "
                  "it in parts and use a summary of it.");
  }
}

void AppModel::addHeldAttachments() {
  if (sendUnderWay()) return;
  auto held = std::move(heldAttachments_);
  heldAttachments_.clear();
  for (auto& [target, attachment] : held) addAttachment(target, std::move(attachment));
}

void AppModel::removeAttachment(const Uuid& id) {
  mutateSelected([&](Conversation& chat) {
    if (chat.attachments) std::erase_if(*chat.attachments, [&](const Attachment& a) { return a.id == id; });
  });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void AppModel::removeAttachment(const QString& id) {
  if (const auto parsed = Uuid::parse(id.toStdString())) {
    removeAttachment(*parsed);
  } else if (const auto selected = selectedConversation()) {
    persist(*selected);
  }
}

void AppModel::openAttachmentPreview(const QString& id) {
  const auto parsed = Uuid::parse(id.toStdString());
  const auto selected = selectedConversation();
  if (!parsed || !selected) return;
  for (const Attachment& attachment : AttachmentContext::listOf(selected->attachments)) {
    if (attachment.id != *parsed) continue;
    setPreviewedAttachment(attachment);
    return;
  }
}

}  // namespace orvik
