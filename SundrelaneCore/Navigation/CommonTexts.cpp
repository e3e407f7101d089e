#include "Navigation/CommonTexts.hpp"

namespace sundrelane::CommonTexts {

namespace {

constexpr Word kWords[] = {
    {"appName", "Orvik"},
    {"close", "Close"},
    // The terminal theme's art: a prompt and what it printed.
    {"artCommand", "$ orvik --private"},
    {"artLocalModel", "ok: local model"},
    {"artLibraryReady", "ok: library ready"},
    {"artPrompt", "> _"},
};

}  // namespace

std::span<const Word> words() { return kWords; }

}  // namespace sundrelane::CommonTexts
