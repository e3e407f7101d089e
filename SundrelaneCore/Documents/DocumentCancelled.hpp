#pragma once

#include <exception>

namespace sundrelane {

// Document work (reading, recognition, a digest) ended because its caller asked it to stop. Nothing of
// the work is kept. Never shown to the user: a stop the user asked for needs no sentence.
class DocumentCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "document work stopped"; }
};

}  // namespace sundrelane
