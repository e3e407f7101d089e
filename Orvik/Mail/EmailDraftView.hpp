#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "Base/StateLink.hpp"
#include "MailState.hpp"

namespace orvik {

// The e-mail draft sheet: the instruction, the draft the chat's model writes from it and the open chat,
// and what the user does with the draft (copy it, hand it to the mail program, remind themselves to send
// it). Everything starts afresh each time the sheet opens; a draft still being written when it closes
// goes nowhere. Main thread.
class EmailDraftView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::MailState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY changed)
  Q_PROPERTY(QString to READ to WRITE setTo NOTIFY changed)
  Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
  Q_PROPERTY(QString body READ body WRITE setBody NOTIFY changed)
  Q_PROPERTY(bool working READ working NOTIFY changed)
  // "Writing with <model>…" while working.
  Q_PROPERTY(QString workingLine READ workingLine NOTIFY changed)
  // The last failure's sentence; "" for none.
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  // A draft has arrived since the sheet opened: the draft area shows.
  Q_PROPERTY(bool drafted READ drafted NOTIFY changed)
  Q_PROPERTY(bool canDraft READ canDraft NOTIFY changed)

 public:
  explicit EmailDraftView(QObject* parent = nullptr) : QObject(parent) {}

  MailState* model() const { return model_.get(); }
  void setModel(MailState* model);

  QString instruction() const { return instruction_; }
  void setInstruction(const QString& text) { set(instruction_, text); }
  QString to() const { return to_; }
  void setTo(const QString& text) { set(to_, text); }
  QString subject() const { return subject_; }
  void setSubject(const QString& text) { set(subject_, text); }
  QString body() const { return body_; }
  void setBody(const QString& text) { set(body_, text); }
  bool working() const { return working_; }
  QString workingLine() const { return workingLine_; }
  QString problem() const { return problem_; }
  bool drafted() const { return drafted_; }
  bool canDraft() const;

  // Empties every field, as the sheet opens.
  Q_INVOKABLE void reset();
  // Has the chat's model draft from the instruction; its subject and body replace the fields.
  Q_INVOKABLE void draft();
  // Puts the subject and body on the clipboard as plain text, links without tracking parameters.
  Q_INVOKABLE void copy();
  // Hands the draft to the mail program as a new message.
  Q_INVOKABLE void openInMail();
  // Puts "Send the email: <subject>" at the top of the to-do list.
  Q_INVOKABLE void addReminder();

 signals:
  void modelChanged();
  void changed();

 private:
  void set(QString& field, const QString& text);
  QCoro::Task<> drafting(QString instruction);

  StateLink<MailState> model_;
  QString instruction_, to_, subject_, body_;
  bool working_ = false;
  QString workingLine_;
  QString problem_;
  bool drafted_ = false;
  // Counts the openings, so that a draft asked for before the last one lands nowhere.
  unsigned opening_ = 0;
};

}  // namespace orvik
