#pragma once

#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

#include "Base/GuardState.hpp"
#include "Base/StateLink.hpp"

namespace orvik {

// What a cloud model would receive for the try-it box's text: nothing shown for a sample of white space
// only; else the text as sent and its swaps ("[TAG]  ←  original") in tag order.
struct HideTrialValue {
  Q_GADGET
  QML_VALUE_TYPE(hideTrial)

  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(QString sent MEMBER sent)
  Q_PROPERTY(QStringList swaps MEMBER swaps)

 public:
  bool shown = false;
  QString sent;
  QStringList swaps;

  bool operator==(const HideTrialValue&) const = default;
};

// The hide-list editor's fields: the always-hide and never-flag words as the text boxes show them, and
// the name-finder switch. Once loaded, every real change of a field saves the whole list through the
// guard; a list changed elsewhere (the privacy review adds never-flag words) is copied in when it
// differs from what the fields hold. Also the try-it preview and the send-history lines. Main thread only.
class HideListFields : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::GuardState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString terms READ terms WRITE setTerms NOTIFY termsChanged)
  Q_PROPERTY(QString never READ never WRITE setNever NOTIFY neverChanged)
  Q_PROPERTY(bool findNames READ findNames WRITE setFindNames NOTIFY findNamesChanged)
  // True once the fields hold the guard's list; nothing is saved before.
  Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
  // One line per send-history entry, the 12 newest.
  Q_PROPERTY(QStringList historyLines READ historyLines NOTIFY historyChanged)
  // Whether "Clear send history" is offered: a ledger exists and the history holds something.
  Q_PROPERTY(bool canClearHistory READ canClearHistory NOTIFY historyChanged)
  // The try-it box's text, and what a cloud model would receive for it. The masking runs off the main
  // thread, once for each sample and hide list, and the newest one wins; until it is done the trial shows
  // the one before.
  Q_PROPERTY(QString sample READ sample WRITE setSample NOTIFY sampleChanged)
  Q_PROPERTY(orvik::HideTrialValue trial READ trial NOTIFY trialChanged)

 public:
  explicit HideListFields(QObject* parent = nullptr);

  GuardState* model() const { return guard_.get(); }
  // Follows `guard` (or none) from now on.
  void setModel(GuardState* guard);
  QString terms() const { return terms_; }
  void setTerms(const QString& text);
  QString never() const { return never_; }
  void setNever(const QString& text);
  bool findNames() const noexcept { return findNames_; }
  void setFindNames(bool on);
  bool loaded() const noexcept { return loaded_; }
  QStringList historyLines() const;
  bool canClearHistory() const;
  QString sample() const { return sample_; }
  void setSample(const QString& text);
  HideTrialValue trial() const { return trial_; }

  // The editor is shown: copies the guard's list into the fields, marks them loaded and reloads the send
  // history.
  Q_INVOKABLE void load();
  Q_INVOKABLE void clearHistory();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void termsChanged();
  Q_SIGNAL void neverChanged();
  Q_SIGNAL void findNamesChanged();
  Q_SIGNAL void loadedChanged();
  Q_SIGNAL void historyChanged();
  Q_SIGNAL void sampleChanged();
  Q_SIGNAL void trialChanged();

 private:
  void save();
  // Copies the guard's list into the fields without saving.
  void copyFromModel();
  void modelListChanged();
  // Masks the sample again (the sample or the list changed): at most one masking runs; one asked for
  // meanwhile starts when it ends, with the newest sample and list.
  void retry();
  QCoro::Task<> mask();
  bool blankSample() const;

  StateLink<GuardState> guard_;
  QString terms_;
  QString never_;
  bool findNames_ = true;
  bool loaded_ = false;
  QString sample_;
  HideTrialValue trial_;
  bool masking_ = false;
  // Counts the changes of the sample and the list, so that a masking knows whether it is still wanted.
  std::uint64_t generation_ = 0;
};

}  // namespace orvik
