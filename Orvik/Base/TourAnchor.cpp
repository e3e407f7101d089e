#include "Base/TourAnchor.hpp"

#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace orvik {

namespace {

struct Publication {
  QString name;
  QPointer<QQuickItem> item;
  const TourAnchor* by;
};

// Every publication in the order made: a later one is found first.
std::vector<Publication>& publications() {
  static std::vector<Publication> all;
  return all;
}

void withdraw(const TourAnchor* by) {
  std::erase_if(publications(), [by](const Publication& p) { return p.by == by; });
}

}  // namespace

TourAnchor::TourAnchor(QObject* item) : QObject(item), item_(qobject_cast<QQuickItem*>(item)) {}

TourAnchor::~TourAnchor() { withdraw(this); }

void TourAnchor::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  withdraw(this);
  if (item_ && !name.isEmpty()) publications().push_back({name, item_, this});
  emit nameChanged();
}

QQuickItem* TourAnchor::find(const QString& name, const QQuickWindow* window) {
  const auto& all = publications();
  const auto found = std::find_if(all.rbegin(), all.rend(), [&](const Publication& p) {
    return p.name == name && p.item && p.item->window() == window && p.item->isVisible() && p.item->width() > 0 &&
           p.item->height() > 0;
  });
  return found == all.rend() ? nullptr : found->item.data();
}

}  // namespace orvik
