/*
 * Holds the state of a sheet in which a document is drafted from an instruction, edited, previewed
 * and saved. start() resets everything from the model's seed, makeDraft() and save() run as
 * coroutines on the model, and changes to the title or text pass through documentEdited(), which
 * keeps the format in step with the content. When the model asks where to save, a ChooserSession
 * answers, with savePanel_ describing the app's own dialog if the portal has none. showing_ counts
 * the calls of start(), so a coroutine that ends after a newer one leaves the sheet alone.
 */
#include "CreateFileSheetView.hpp"

#include <QCoroTask>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "AppModel/QmlValue.hpp"
#include "Base/RichTextModel.hpp"
#include "Documents/DocumentSheetTexts.hpp"

namespace orvik {

using namespace sundrelane;

CreateFileSheetView::CreateFileSheetView(QObject* parent)
    : QObject(parent), blocks_(new RichTextModel(linkColour_, this)) {}

QObject* CreateFileSheetView::blocks() const { return blocks_; }

void CreateFileSheetView::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  blocks_->setLinkColour(colour);
  emit linkColourChanged();
}

void CreateFileSheetView::renderPreview() {
  // Only a preview on screen is rendered; the editor's every keystroke would otherwise parse the body.
  if (preview_) blocks_->setText(text_.toStdString());
}

CreateFileSheetView::~CreateFileSheetView() {
  // The model is told to drop its handler, and a save request still open is answered with nothing,
  // so that its asker is not left waiting for a sheet that is gone.
  if (state_) state_->installSavePanel({});
  if (saveChooser_) saveChooser_->answerOwn(std::nullopt);
}

void CreateFileSheetView::setModel(DocumentsState* state) {
  // This comes before follow(), while state_ still gives the previous model; otherwise that model
  // would keep the handler installed here.
  if (DocumentsState* before = state_.get(); before && before != state) before->installSavePanel({});
  if (!state_.follow(state)) return;
  if (DocumentsState* s = state_.get()) {
    // The handler is handed to the model, so it holds the sheet weakly. If the sheet or its model
    // is gone, it still answers, with nothing.
    QPointer<CreateFileSheetView> self(this);
    saveChooser_ = std::make_unique<ChooserSession>(s->host().filePortal());
    s->installSavePanel([self](SavePanelRequest request, std::function<void(std::optional<std::filesystem::path>)> answer) {
      if (!self || !self->state_) return answer(std::nullopt);
      const auto& documentsFolder = self->state_->context().documentsFolder;
      const std::filesystem::path folder = documentsFolder ? documentsFolder() : std::filesystem::path();
      // The desktop's save dialog where it has one; else the app's own, from the request kept here.
      self->saveChooser_->askSave(request, folder, std::move(answer), [self, request, folder] {
        if (!self) return;
        // Only the description of the dialog is kept here. The answer itself waits in saveChooser_
        // until answerSavePanel() completes it.
        self->savePanel_ = {true,
                            qmlvalue::text(request.message),
                            qmlvalue::text(request.suggestedName),
                            qmlvalue::text(request.nameFilter),
                            qmlvalue::text(std::filesystem::path(request.suggestedName).extension().string()),
                            QUrl::fromLocalFile(QFile::decodeName(folder.c_str()))};
        emit self->savePanelChanged();
      });
    });
  }
  emit modelChanged();
}

void CreateFileSheetView::setInstruction(const QString& instruction) {
  if (instruction == instruction_) return;
  instruction_ = instruction;
  emit instructionChanged();
}

void CreateFileSheetView::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  documentEdited();
}

void CreateFileSheetView::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  documentEdited();
}

void CreateFileSheetView::documentEdited() {
  const bool hasTable = DocumentDraft{title_.toStdString(), text_.toStdString()}.hasTable();
  // The formats on offer depend on whether the text holds a table, so they are announced again
  // when that changes and not at each keystroke. The chosen format goes through keptFormat()
  // first, so both signals find it settled.
  if (hasTable != hasTable_) {
    hasTable_ = hasTable;
    format_ = DocumentSheetTexts::keptFormat(format_, hasTable);
    emit formatsChanged();
    emit formatChanged();
  }
  renderPreview();
  emit documentChanged();
}

QString CreateFileSheetView::format() const { return qmlvalue::text(rawValue(format_)); }

void CreateFileSheetView::setFormat(const QString& name) {
  // An unknown name leaves the format as it was, without a signal.
  const auto chosen = documentFormatFromRawValue(name.toStdString());
  if (!chosen || *chosen == format_) return;
  format_ = *chosen;
  emit formatChanged();
}

void CreateFileSheetView::setDrafted(bool drafted) {
  if (drafted == drafted_) return;
  drafted_ = drafted;
  emit stepChanged();
}

void CreateFileSheetView::setPreview(bool preview) {
  if (preview == preview_) return;
  preview_ = preview;
  // The text may have changed while the preview was hidden, so it is rendered on the way in.
  // Turning the preview off leaves the old blocks in place.
  renderPreview();
  emit stepChanged();
}

QList<FormatChoiceValue> CreateFileSheetView::formats() const {
  QList<FormatChoiceValue> out;
  for (const DocumentFormat format : DocumentSheetTexts::formats(DocumentDraft{title_.toStdString(), text_.toStdString()}))
    out.append({qmlvalue::text(rawValue(format)), qmlvalue::text(displayName(format))});
  return out;
}

int CreateFileSheetView::formatIndex() const {
  const auto offered = DocumentSheetTexts::formats(DocumentDraft{title_.toStdString(), text_.toStdString()});
  const auto found = std::find(offered.begin(), offered.end(), format_);
  // The index is -1 when the format is not among those offered, which QML controls take as no
  // selection.
  return found == offered.end() ? -1 : static_cast<int>(found - offered.begin());
}

bool CreateFileSheetView::canDraft() const { return DocumentSheetTexts::canDraft(instruction_.toStdString()); }

bool CreateFileSheetView::canSave() const { return DocumentSheetTexts::canSave(text_.toStdString()); }

QString CreateFileSheetView::writingWith() const {
  return qmlvalue::text(DocumentSheetTexts::writingWith(state_ ? state_->host().modelName() : std::string()));
}

void CreateFileSheetView::setWorking(bool working, QString problem) {
  // There is no test for a change, because the problem can differ while working stays the same.
  working_ = working;
  problem_ = std::move(problem);
  emit workingChanged();
}

void CreateFileSheetView::start() {
  // A draft begun when this was 1 finds 2 when it finishes and is dropped.
  ++showing_;
  const std::optional<FileSheetSeed> seed = state_ ? state_->fileSheet() : std::nullopt;
  // The members are set directly, not through the setters, which would signal while half of the
  // sheet still held old values. The signals go out together further down, once everything is in
  // place.
  instruction_ = seed ? qmlvalue::text(seed->instruction) : QString();
  title_.clear();
  text_.clear();
  format_ = DocumentFormat::pdf;
  drafted_ = false;
  preview_ = false;
  if (seed && seed->draft) {
    title_ = qmlvalue::text(seed->draft->title);
    text_ = qmlvalue::text(seed->draft->markdown);
    drafted_ = true;
  }
  hasTable_ = DocumentDraft{title_.toStdString(), text_.toStdString()}.hasTable();
  blocks_->setText({});
  // This is false in one case: a seed that brings a draft but no instruction, which leaves nothing
  // to draft from again.
  offersDraftAgain_ = !seed || !seed->instruction.empty() || !seed->draft;
  emit instructionChanged();
  emit documentChanged();
  emit formatsChanged();
  emit formatChanged();
  emit stepChanged();
  emit seedChanged();
  // Also ends the working state left by a draft from an earlier showing, as that coroutine returns
  // without resetting it.
  setWorking(false, {});
}

void CreateFileSheetView::makeDraft() {
  if (working_ || !canDraft() || !state_) return;
  setWorking(true, {});
  // What the coroutine needs is passed as parameters and not captured: the lambda object is gone
  // after this statement, while parameters live in the coroutine's own frame.
  [](QPointer<CreateFileSheetView> self, QPointer<DocumentsState> state, std::string instruction, int showing) -> QCoro::Task<> {
    QCoro::Task<DocumentsState::DraftOutcome> drafting = state->draftDocument(std::move(instruction));
    DocumentsState::DraftOutcome outcome = co_await drafting;
    // The sheet closed or opened anew meanwhile: the answer belongs to nothing on screen.
    if (!self || self->showing_ != showing) co_return;
    if (outcome.draft) {
      // Both members are set before one call of documentEdited(), so the table check and the
      // preview run once on the finished pair and not on a new title with the old text.
      self->title_ = qmlvalue::text(outcome.draft->title);
      self->text_ = qmlvalue::text(outcome.draft->markdown);
      self->documentEdited();
      self->setDrafted(true);
      self->setWorking(false, {});
    } else {
      self->setWorking(false, qmlvalue::text(outcome.problem));
    }
  }(this, state_.get(), instruction_.toStdString(), showing_);
}

void CreateFileSheetView::save() {
  if (!canSave() || !state_) return;
  // The title, text and format are copied when saving starts, so edits made while the dialog is
  // open do not reach this file.
  [](QPointer<CreateFileSheetView> self, QPointer<DocumentsState> state, DocumentDraft draft, DocumentFormat format,
     int showing) -> QCoro::Task<> {
    QCoro::Task<std::optional<std::filesystem::path>> saving = state->saveFile(std::move(draft), format);
    const std::optional<std::filesystem::path> file = co_await saving;
    // No path comes back when nothing was saved, and then no signal goes out.
    if (self && file && self->showing_ == showing) emit self->saved();
  }(this, state_.get(), DocumentDraft{title_.toStdString(), text_.toStdString()}, format_, showing_);
}

void CreateFileSheetView::answerSavePanel(const QUrl& file) {
  // The panel is cleared before the answer is passed on, because the answer may lead to another
  // request that fills savePanel_ again.
  savePanel_ = {};
  emit savePanelChanged();
  if (!saveChooser_) return;
  // An empty or remote URL counts as Cancel.
  if (file.isLocalFile()) saveChooser_->answerOwn(std::filesystem::path(QFile::encodeName(file.toLocalFile()).toStdString()));
  else saveChooser_->answerOwn(std::nullopt);
}

}  // namespace orvik
