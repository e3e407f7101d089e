#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "AppModel/ModelLink.hpp"

namespace orvik {

// The common part of the chat page's rule objects: they follow one AppModel, given as `model`, and
// announce `changed` whenever one of the model's properties they read changes. Main thread only.
class ModelView : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  using Signal = void (AppModel::*)();

  // `watched`: the model's change signals that change what the view shows.
  ModelView(std::vector<Signal> watched, QObject* parent);

  QObject* model() const;
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void changed();

 protected:
  AppModel* appModel() const;

 private:
  std::vector<Signal> watched_;
  ModelLink model_;
};

}  // namespace orvik
