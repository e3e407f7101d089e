#pragma once

// The definition of AppModel::runStartupTask, for the sources of the start-up steps.

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

#include "AppModel/AppModel.hpp"

namespace orvik {

template <class Load, class Apply>
QCoro::Task<> AppModel::runStartupTask(Load load, Apply apply) {
  using Result = std::optional<std::invoke_result_t<Load>>;
  QPointer<AppModel> self(this);
  ++startupWork_;
  // Made before the co_await: GCC 12 destroys a temporary with a destructor inside a co_await twice.
  QFuture<Result> running = QtConcurrent::run([load = std::move(load)]() -> Result {
    try {
      return load();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  });
  Result result = co_await running;
  if (!self) co_return;
  --startupWork_;
  apply(std::move(result));
}

}  // namespace orvik
