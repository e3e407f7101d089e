#pragma once

// The definition of AppModel::runStartupTask, for the sources of the start-up steps.

#include <QPointer>

#include <utility>

#include "AppModel/AppModel.hpp"
#include "Base/BackgroundJob.hpp"

namespace orvik {

template <class Load, class Apply, class Failed>
QCoro::Task<> AppModel::runStartupTask(Load load, Apply apply, Failed failed) {
  QPointer<AppModel> self(this);
  ++startupWork_;
  auto loading = onPool(std::move(load));
  auto loaded = co_await loading;
  if (!self) co_return;
  --startupWork_;
  if (loaded) apply(std::move(loaded).value());
  else failed(loaded.error());
}

}  // namespace orvik
