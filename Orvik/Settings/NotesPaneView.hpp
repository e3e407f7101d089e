#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// What the notes pane shows of the notes: how many there are, where new ones are kept (a raw value, which
// stores itself when set), and the folder of plain-file notes with the button that chooses it. Follows the
// notes while they change. Main thread only.
class NotesPaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString noteCount READ noteCount NOTIFY changed)
  Q_PROPERTY(QString storage READ storage WRITE setStorage NOTIFY changed)
  Q_PROPERTY(QString folderName READ folderName NOTIFY changed)
  Q_PROPERTY(QString folderButton READ folderButton NOTIFY changed)
  Q_PROPERTY(QString folderRefusal READ folderRefusal NOTIFY changed)

 public:
  explicit NotesPaneView(QObject* parent = nullptr);

  QString noteCount() const;
  QString storage() const;
  // A text that names no storage changes nothing.
  void setStorage(const QString& storage);
  QString folderName() const;
  QString folderButton() const;
  // Why the folder last chosen here was refused (empty when it was not), said beside the row: the notes
  // page that also says it is not in sight while the settings window is.
  QString folderRefusal() const { return folderRefusal_; }

  // Asks for the notes folder; the pane shows the chosen one once it is taken. A refused folder changes
  // nothing but the refusal line.
  Q_INVOKABLE void chooseFolder();

  Q_SIGNAL void changed();

 private:
  void follow() override;
  QCoro::Task<> choose();

  QString folderRefusal_;
};

}  // namespace orvik
