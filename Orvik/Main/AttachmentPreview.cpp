#include "Main/AttachmentPreview.hpp"

#include <QCoroFuture>
#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <fstream>
#include <iterator>

#include "Documents/DocumentReader.hpp"
#include "Documents/PdfFile.hpp"
#include "Platform/Bytes.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool endsWithPdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".pdf";
}

}  // namespace

AttachmentPreview::AttachmentPreview(QObject* parent) : QObject(parent) {}

QObject* AttachmentPreview::model() const { return model_.get(); }

void AttachmentPreview::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  model_.on(&MainState::previewedAttachmentChanged, this, &AttachmentPreview::takeDocument);
  emit modelChanged();
  takeDocument();
}

void AttachmentPreview::takeDocument() {
  // Closing keeps the last document on show while the sheet goes away.
  if (!model_ || !model_->previewedAttachment()) return;
  // The same document again (the sheet made while its opening is announced hears it twice) keeps its file
  // until it is looked at again: the page view draws on a thread of its own and must not see its file
  // taken away and given back under it.
  const bool same = attachment_ == model_->previewedAttachment();
  attachment_ = model_->previewedAttachment();
  if (!same) pdfSource_.clear();
  showText_ = false;
  loading_ = true;
  emit attachmentChanged();
  emit pdfChanged();
  emit showTextChanged();
  loadPdf(*attachment_);
}

QString AttachmentPreview::name() const { return attachment_ ? qs(attachment_->name) : QString(); }
QString AttachmentPreview::text() const { return attachment_ ? qs(attachment_->text) : QString(); }
bool AttachmentPreview::wasTruncated() const { return attachment_ && attachment_->wasTruncated; }

void AttachmentPreview::setShowText(bool shown) {
  if (shown == showText_) return;
  showText_ = shown;
  emit showTextChanged();
}

void AttachmentPreview::done() {
  if (model_) model_->closePreview();
}

void AttachmentPreview::saveToLibrary() {
  if (!model_ || !attachment_) return;
  QPointer<MainState> model = model_.get();
  model->closePreview();
  // The import sheet opens only after this sheet has gone.
  QTimer::singleShot(0, model, [model, attachment = *attachment_] {
    if (model) model->importAttachment(attachment);
  });
}

std::optional<fs::path> AttachmentPreview::pdfFile(const Attachment& attachment) {
  try {
    if (!endsWithPdf(attachment.name) || !attachment.bookmark) return std::nullopt;
    const fs::path file(stringOf(*attachment.bookmark));
    std::error_code error;
    if (!file.is_absolute() || !fs::is_regular_file(fs::status(file, error))) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > DocumentReader::maxFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) return std::nullopt;
    if (bytes.size() > DocumentReader::maxFileBytes) return std::nullopt;  // grew while being read
    const PdfFile pdf(std::move(bytes));
    if (pdf.isLocked() || pdf.pageCount() < 1) return std::nullopt;
    return file;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QCoro::Task<> AttachmentPreview::loadPdf(Attachment attachment) {
  QPointer<AttachmentPreview> self(this);
  QFuture<std::optional<fs::path>> looking = QtConcurrent::run(&AttachmentPreview::pdfFile, attachment);
  std::optional<fs::path> file;
  file = co_await looking;
  // The answer belongs to this sheet's document only.
  if (!self || !attachment_ || attachment_->id != attachment.id) co_return;
  loading_ = false;
  pdfSource_ = file ? QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file->string()))) : QUrl();
  emit pdfChanged();
}

}  // namespace orvik
