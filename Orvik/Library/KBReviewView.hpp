#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"
#include "ReviewRows.hpp"

namespace orvik {

// The Library job sheet's view model: the progress of a working job and, once it proposes changes, the
// review with its change cards. It reads the job from the Library (`model`) and ends it only through the
// Library's operations (cancelKBJob, applyKBReview, revisePage). Main thread only.
class KBReviewView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

  // "idle", "working" or "review".
  Q_PROPERTY(QString job READ job NOTIFY jobChanged)
  Q_PROPERTY(QString progress READ progress NOTIFY jobChanged)
  // The job's detail line, or "Nothing is saved until you approve it." when it has none.
  Q_PROPERTY(QString detail READ detail NOTIFY jobChanged)
  Q_PROPERTY(QString header READ header NOTIFY jobChanged)
  // The note naming who made a review with a cloud model; empty for a review made on this computer.
  Q_PROPERTY(QString cloudNote READ cloudNote NOTIFY jobChanged)
  Q_PROPERTY(orvik::ReviewRows* rows READ rows CONSTANT)
  Q_PROPERTY(int tickedCount READ tickedCount NOTIFY ticksChanged)
  Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY ticksChanged)

 public:
  explicit KBReviewView(QObject* parent = nullptr);

  QObject* model() const { return library_.get(); }
  // Follows `model` (a LibraryState; anything else is taken as none) from now on.
  void setModel(QObject* model);

  QString job() const;
  QString progress() const;
  QString detail() const;
  QString header() const;
  QString cloudNote() const;
  ReviewRows* rows() { return &rows_; }
  int tickedCount() const { return static_cast<int>(rows_.tickedCount()); }
  QString saveLabel() const;

  // Why `draft` cannot replace a page body, or empty when it can.
  Q_INVOKABLE QString draftProblem(const QString& draft) const;

  // The card of `row`: its tick; "Edit text…"/"Edit again" (gives the text to edit: the shown body);
  // the editor's Cancel; "Use my wording" (refused while the draft has a problem); "Back to the
  // original"; a revision on `instruction` as typed (nothing for a blank one or while one runs); taking
  // a revision that waited because the wording changed meanwhile.
  Q_INVOKABLE void setTicked(int row, bool ticked);
  Q_INVOKABLE QString startEditing(int row);
  Q_INVOKABLE void cancelEditing(int row);
  Q_INVOKABLE void useWording(int row, const QString& draft);
  Q_INVOKABLE void backToOriginal(int row);
  Q_INVOKABLE void revise(int row, const QString& instruction);
  Q_INVOKABLE void useRevision(int row);

  // "Cancel" and "Discard All": the Library's cancelKBJob. "Save N Pages": hands the review with its
  // wordings and the ticked changes to applyKBReview; nothing while nothing is ticked.
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void save();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void jobChanged();
  Q_SIGNAL void ticksChanged();
  // A revision of `row` took: its instruction field empties.
  Q_SIGNAL void revised(int row);

 private:
  void jobAssigned();
  QCoro::Task<> runRevision(int row, std::string instruction);

  StateLink<LibraryState> library_;
  ReviewRows rows_;
  std::optional<sundrelane::Uuid> shownReview_;
};

}  // namespace orvik
