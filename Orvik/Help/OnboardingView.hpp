#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include "Base/StateLink.hpp"
#include "Help/HelpState.hpp"
#include "Onboarding/SetupChecklist.hpp"

namespace orvik {

// The setup checklist's six rows for its QML, each following the app through the HelpState given as `model`
// (the local model server, its models, the Library sections) and this computer (a microphone, the
// recognition model) while the view lives; a change updates only the rows it touches. The microphone is
// looked for through the voice library from the first showing (refresh) on, and its row says it is being
// checked until the answer comes: a run that never shows the checklist never loads that library. Main thread
// only.
class OnboardingView : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // Where the recognition model is looked for; the system's package folder unless set.
  Q_PROPERTY(QString recognitionModelFolder READ recognitionModelFolder WRITE setRecognitionModelFolder NOTIFY
                 recognitionModelFolderChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TitleRole,
    StatusRole,
    // "good", "attention" or "unchecked": which symbol the row shows.
    StateRole,
    WhyRole,
    RequiredRole,
    // The button's title; "" for a row without one.
    ActionLabelRole,
  };
  Q_ENUM(Role)

  explicit OnboardingView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString recognitionModelFolder() const { return recognitionFolder_; }
  void setRecognitionModelFolder(const QString& folder);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Asks the local model server for its models again and looks for the microphone (the first time; its
  // changes are followed after) and recognition model again; the rows follow when the answers come. For
  // each showing of the checklist.
  Q_INVOKABLE void refresh();
  // The button of row `row`: the download page goes out through linkRequested, "Open Models" opens the
  // settings window, "Add a section" finishes the checklist and asks for the add-section sheet. Nothing for
  // a row without a button.
  Q_INVOKABLE void act(int row);
  // "Done": finishes the checklist, so that it no longer opens at launch.
  Q_INVOKABLE void done();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void recognitionModelFolderChanged();
  // The web page to open in the user's browser.
  Q_SIGNAL void linkRequested(const QString& url);

 private:
  sundrelane::SetupChecklist::Facts facts() const;
  // Works the rows out again and signals the ones that changed.
  void update();
  // Looks for a microphone after the next frame, and follows the system's audio inputs from then on; once.
  void watchMicrophoneAfterAFrame();
  void watchMicrophone();

  StateLink<HelpState> model_;
  bool askedMicrophone_ = false;
  std::unique_ptr<QObject> inputs_;  // the voice library's watch on the audio inputs
  std::optional<bool> microphone_;  // none until the voice library has answered
  QString recognitionFolder_;
  bool recognitionModel_ = false;
  std::vector<sundrelane::SetupChecklist::Row> rows_;
};

}  // namespace orvik
