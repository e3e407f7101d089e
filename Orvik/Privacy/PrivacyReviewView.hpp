#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

#include "Base/StateLink.hpp"
#include "Privacy/ReviewState.hpp"

namespace orvik {

// One detail found in the held message: as the sheet shows it, as found, and whether (and with what tip)
// it can go on the never-hide list.
struct FindingValue {
  Q_GADGET
  QML_VALUE_TYPE(finding)

  Q_PROPERTY(QString shown MEMBER shown)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(bool neverFlag MEMBER neverFlag)
  Q_PROPERTY(QString tip MEMBER tip)

 public:
  QString shown;
  QString text;
  bool neverFlag = false;
  QString tip;

  bool operator==(const FindingValue&) const = default;
};

// The details of one kind found, under their header.
struct FindingGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(findingGroup)

  Q_PROPERTY(QString header MEMBER header)
  Q_PROPERTY(QList<orvik::FindingValue> items MEMBER items)

 public:
  QString header;
  QList<FindingValue> items;

  bool operator==(const FindingGroupValue&) const = default;
};

// What the privacy review sheet shows of the message held before a cloud send, and its four ways out.
// The masked preview is worked out off the main thread, once for each held message and hide list. It
// follows the ReviewState given as `model` and decides nothing about sending: every answer goes to the
// send's resolveReview. Main thread only.
class PrivacyReviewView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // A message is held for review.
  Q_PROPERTY(bool shown READ shown NOTIFY reviewChanged)
  Q_PROPERTY(QStringList recipients READ recipients NOTIFY reviewChanged)
  // One group per kind found, most severe first.
  Q_PROPERTY(QList<orvik::FindingGroupValue> groups READ groups NOTIFY reviewChanged)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY reviewChanged)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY reviewChanged)
  Q_PROPERTY(QString confirmButton READ confirmButton NOTIFY reviewChanged)
  // The message as it would leave, tags and all; empty until it is ready.
  Q_PROPERTY(QString preview READ preview NOTIFY previewChanged)
  Q_PROPERTY(bool previewReady READ previewReady NOTIFY previewChanged)

 public:
  explicit PrivacyReviewView(QObject* parent = nullptr);

  QObject* model() const { return model_.get(); }
  void setModel(QObject* model);

  bool shown() const;
  QStringList recipients() const;
  QList<FindingGroupValue> groups() const;
  QString confirmTitle() const;
  QString confirmMessage() const;
  QString confirmButton() const;
  QString preview() const { return preview_; }
  bool previewReady() const noexcept { return previewReady_; }

  // The ways out; each answers the message on screen, and an answer for one no longer held does nothing.
  Q_INVOKABLE void cancel();
  // Cancels, puts the message back into the composer and opens the settings window.
  Q_INVOKABLE void editHidden();
  Q_INVOKABLE void sendHidden();
  Q_INVOKABLE void sendAsWritten();
  // Adds the finding's text, as found, to the never-hide list; the sheet stays.
  Q_INVOKABLE void neverFlag(const QString& text);

 signals:
  void modelChanged();
  void reviewChanged();
  void previewChanged();

 private:
  void refresh();
  void answer(sundrelane::ReviewAction action);
  std::string namesLine() const;
  // The followed state's send; only with a state.
  SendPipeline& sending() const { return model_->host().sending(); }

  StateLink<ReviewState> model_;
  // What the preview on screen (or being made) was made for.
  QString previewText_;
  std::uint64_t previewFor_ = 0;
  QString preview_;
  bool previewReady_ = false;
  std::uint64_t requests_ = 0;
};

}  // namespace orvik
