#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/HostResolver.hpp"

namespace orvik::test {

// A HostResolver that answers from a table (an empty list for names it does not know) and remembers the
// names it was asked about.
class TableResolver final : public sundrelane::HostResolver {
 public:
  explicit TableResolver(std::map<std::string, std::vector<std::string>> table = {}) : table_(std::move(table)) {}

  std::vector<std::string> addresses(std::string_view host) const override {
    const std::lock_guard hold(mutex_);
    asked_.emplace_back(host);
    const auto it = table_.find(std::string(host));
    return it == table_.end() ? std::vector<std::string>{} : it->second;
  }

  std::vector<std::string> asked() const {
    const std::lock_guard hold(mutex_);
    return asked_;
  }

 private:
  std::map<std::string, std::vector<std::string>> table_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> asked_;
};

}  // namespace orvik::test
