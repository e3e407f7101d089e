#pragma once

namespace sundrelane {

// What a model-driven operation does with personal details before it calls a provider that is not
// local (a local provider never triggers it). In this order:
// - redact: every detail in the outgoing messages is replaced by its placeholder tag; an operation that
//   uses text of the answer turns the tags back into the details first;
// - block: the outgoing messages are scanned, and any finding ends the operation, nothing sent;
// - allow: the messages go as written.
enum class PIIPolicy { redact, block, allow };

}  // namespace sundrelane
