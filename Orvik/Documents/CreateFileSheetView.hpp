#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Base/StateLink.hpp"
#include "Controls/PortalFileChooser.hpp"
#include "Documents/DocumentFormat.hpp"
#include "DocumentsState.hpp"

namespace orvik {

class RichTextModel;

// A format the body can be saved in: its stored name and the name shown.
struct FormatChoiceValue {
  Q_GADGET
  QML_VALUE_TYPE(formatChoice)

  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString name MEMBER name)

 public:
  QString value;
  QString name;

  bool operator==(const FormatChoiceValue&) const = default;
};

// The save dialog the app shows where the desktop's own is not: whether one is asked for, what it says,
// the name it suggests, the kind of file saved (its filter's name and extension) and the folder it starts in.
struct SavePanelValue {
  Q_GADGET
  QML_VALUE_TYPE(savePanel)

  Q_PROPERTY(bool asked MEMBER asked)
  Q_PROPERTY(QString message MEMBER message)
  Q_PROPERTY(QString suggestedName MEMBER suggestedName)
  Q_PROPERTY(QString filterName MEMBER filterName)
  Q_PROPERTY(QString extension MEMBER extension)
  Q_PROPERTY(QUrl startFolder MEMBER startFolder)

 public:
  bool asked = false;
  QString message;
  QString suggestedName;
  QString filterName;
  QString extension;
  QUrl startFolder;

  bool operator==(const SavePanelValue&) const = default;
};

// The create-file sheet's state and rules for its QML: the two steps (describe, then edit), the draft
// request, the formats offered for the body, and saving, whose save panel it shows for the documents
// state. Each start() takes the state's fileSheet seed afresh; a draft that arrives after the sheet closed or opened
// anew is dropped. Main thread only.
class CreateFileSheetView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::DocumentsState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY instructionChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY documentChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY documentChanged)
  // The chosen format's stored name ("pdf", "docx", ...).
  Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY formatChanged)
  // False: the describe step; true: the edit step.
  Q_PROPERTY(bool drafted READ drafted WRITE setDrafted NOTIFY stepChanged)
  Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY stepChanged)
  Q_PROPERTY(bool working READ working NOTIFY workingChanged)
  // The sentence of the last failed draft request; empty when none.
  Q_PROPERTY(QString problem READ problem NOTIFY workingChanged)
  // The formats offered now.
  Q_PROPERTY(QList<orvik::FormatChoiceValue> formats READ formats NOTIFY formatsChanged)
  // The chosen format's place in `formats`.
  Q_PROPERTY(int formatIndex READ formatIndex NOTIFY formatChanged)
  Q_PROPERTY(bool canDraft READ canDraft NOTIFY instructionChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY documentChanged)
  // "Draft again" is offered: the sheet was not opened on a finished draft with an empty instruction.
  Q_PROPERTY(bool offersDraftAgain READ offersDraftAgain NOTIFY seedChanged)
  // The caption while a draft is written, naming the model chosen now.
  Q_PROPERTY(QString writingWith READ writingWith NOTIFY workingChanged)
  // The body's rendered blocks (a RichTextModel) for the preview, kept up to date while it shows.
  Q_PROPERTY(QObject* blocks READ blocks CONSTANT)
  Q_PROPERTY(QColor linkColour READ linkColour WRITE setLinkColour NOTIFY linkColourChanged)
  // The save dialog asked for while the app's own shows it; not `asked` while none is.
  Q_PROPERTY(orvik::SavePanelValue savePanel READ savePanel NOTIFY savePanelChanged)

 public:
  explicit CreateFileSheetView(QObject* parent = nullptr);
  ~CreateFileSheetView() override;

  DocumentsState* model() const { return state_.get(); }
  // Follows `state` (or none) and becomes its save panel.
  void setModel(DocumentsState* state);

  QString instruction() const { return instruction_; }
  void setInstruction(const QString& instruction);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString text() const { return text_; }
  void setText(const QString& text);
  QString format() const;
  // Chooses the format by its stored name; an unknown name changes nothing.
  void setFormat(const QString& format);
  bool drafted() const noexcept { return drafted_; }
  void setDrafted(bool drafted);
  bool preview() const noexcept { return preview_; }
  void setPreview(bool preview);
  bool working() const noexcept { return working_; }
  QString problem() const { return problem_; }
  QList<FormatChoiceValue> formats() const;
  int formatIndex() const;
  bool canDraft() const;
  bool canSave() const;
  bool offersDraftAgain() const noexcept { return offersDraftAgain_; }
  QString writingWith() const;
  SavePanelValue savePanel() const { return savePanel_; }
  QObject* blocks() const;
  QColor linkColour() const { return linkColour_; }
  void setLinkColour(const QColor& colour);

  // A link pressed in the preview: the draft's links are not followed from here.
  Q_INVOKABLE bool openLink(const QString&) const { return false; }

  // The sheet shows: everything starts afresh, then the seed's instruction and draft are taken over (a
  // draft opens the edit step).
  Q_INVOKABLE void start();
  // "Draft it": asks the model for a draft of the instruction as typed. Nothing while one is asked for or
  // while the instruction is blank.
  Q_INVOKABLE void makeDraft();
  // "Save as…": saves the title and body as typed in the chosen format; `saved` follows a written file.
  Q_INVOKABLE void save();
  // The save panel's answer: the chosen local file, or an empty URL when cancelled.
  Q_INVOKABLE void answerSavePanel(const QUrl& file);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void instructionChanged();
  Q_SIGNAL void documentChanged();
  Q_SIGNAL void formatChanged();
  // The formats offered changed: CSV came or went with the body's table.
  Q_SIGNAL void formatsChanged();
  Q_SIGNAL void stepChanged();
  Q_SIGNAL void workingChanged();
  Q_SIGNAL void seedChanged();
  Q_SIGNAL void savePanelChanged();
  Q_SIGNAL void saved();
  Q_SIGNAL void linkColourChanged();

 private:
  void documentEdited();
  void renderPreview();
  void setWorking(bool working, QString problem);

  StateLink<DocumentsState> state_;
  QString instruction_;
  QString title_;
  QString text_;
  sundrelane::DocumentFormat format_ = sundrelane::DocumentFormat::pdf;
  bool hasTable_ = false;
  bool drafted_ = false;
  bool preview_ = false;
  bool working_ = false;
  QString problem_;
  bool offersDraftAgain_ = true;
  // Counts the sheet's showings, so that a draft asked for in an earlier one is dropped.
  int showing_ = 0;
  SavePanelValue savePanel_;
  QColor linkColour_{0x2f, 0x6f, 0xd6};
  RichTextModel* blocks_;
  // The save dialog's answers: the desktop portal's, or the app's own through answerSavePanel.
  std::unique_ptr<ChooserSession> saveChooser_;
};

}  // namespace orvik
