#pragma once

// The document error lives with the Library, which imports documents and sits below this folder; this
// name stays for the application's includes.
#include "Library/DocumentError.hpp"
