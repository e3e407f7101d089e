/*
 * Defines the fixed starter templates and finds one by its identifier. KnowledgeBase makes a
 * template's folders when it opens a section with one, stores the id in the marker file if none is
 * there, and later passes the marker's trimmed text to the lookup. An id that has been stored must
 * therefore keep its spelling, or existing sections no longer find their template.
 */
#include "Library/KBTemplate.hpp"

namespace sundrelane {

const KBTemplate KBTemplate::personal{
    "personal",
    "Personal",
    "Notes on your life, learning and interests.",
    {
        {"topics", "Things you're learning or thinking about"},
        {"people", "People and relationships"},
        {"projects", "Things you're working on"},
        {"journal", "Dated reflections and decisions"},
    },
};

const KBTemplate KBTemplate::research{
    "research",
    "Research",
    "Concepts, sources and open questions.",
    {
        {"concepts", "Ideas, terms and findings"},
        {"sources", "Papers, books, articles and what they said"},
        {"questions", "Open questions and hypotheses"},
        {"people", "Researchers and contacts"},
    },
};

const KBTemplate KBTemplate::business{
    "business",
    "Business / Team",
    "Shared institutional knowledge.",
    {
        {"processes", "How things get done"},
        {"decisions", "What was decided, when, and why"},
        {"clients", "Customers and partners"},
        {"projects", "Initiatives and their status"},
        {"glossary", "Terms and acronyms"},
    },
};

// Defined after the three above in this file, so they are built first.
const std::vector<KBTemplate> KBTemplate::all{personal, research, business};

// Gives a copy, so the caller holds no reference into the list. "research" finds its template;
// "Research", the display name, does not.
std::optional<KBTemplate> KBTemplate::named(std::string_view id) {
  for (const KBTemplate& candidate : all)
    if (candidate.id == id) return candidate;
  return std::nullopt;
}

}  // namespace sundrelane
