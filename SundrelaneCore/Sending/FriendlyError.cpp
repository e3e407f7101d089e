/*
 * Turns an exception from a model call into a sentence to show. friendlyError rethrows the stored
 * exception and lets the handlers sort it by type, then by kind or HTTP status. Only a status
 * without its own sentence goes through serverMessage, which digs the server's text out of the
 * reply body and flattens it to one line. Nothing is kept between calls.
 */
#include "Sending/FriendlyError.hpp"

#include <nlohmann/json.hpp>

#include "Models/ContextAdvice.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

constexpr std::size_t kMessageCharacters = 200;

// The result points into `object`, so it must be copied before that value goes away; null stands
// for a missing key, a non-string value or a non-object.
const std::string* textAt(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// One line of text: every run of white space, line breaks included, becomes one space.
std::string oneLine(std::string_view text) {
  std::string out;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      // A run is only remembered here and written before the next visible byte, so leading and
      // trailing white space leave nothing behind.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// `text` as the end of a sentence: a full stop added unless it already ends as one.
std::string closed(std::string text) {
  // These are strings, not chars, because "…" takes several bytes in UTF-8.
  for (const std::string_view end : {".", "!", "?", "…"})
    if (text.ends_with(end)) return text;
  return text + ".";
}

}  // namespace

std::string serverMessage(std::string_view body) {
  const std::string trimmed = Text::trimWhitespaceAndNewlines(body);
  if (trimmed.empty() || trimmed.front() == '<') return {};
  std::string message;
  // With exceptions turned off, a body that is not JSON comes back as a discarded value, which
  // leads to the plain-text branch.
  const nlohmann::json reply = nlohmann::json::parse(trimmed, nullptr, false);
  if (!reply.is_discarded()) {
    const auto error = reply.is_object() ? reply.find("error") : reply.end();
    if (const std::string* text = textAt(reply, "error")) message = *text;
    else if (const std::string* inner = error != reply.end() ? textAt(*error, "message") : nullptr) message = *inner;
    else if (const std::string* top = textAt(reply, "message")) message = *top;
  } else if (trimmed.front() != '{' && trimmed.front() != '[') {
    message = trimmed;  // plain text; a cut-off JSON body is not shown
  }
  // Flattening comes before the cut, so runs of white space do not use up the 200 characters.
  return Text::prefixCharacters(oneLine(message), kMessageCharacters);
}

std::string friendlyError(std::exception_ptr error, const LLMProvider& provider, std::string_view modelName,
                          bool hasDocuments, bool replyKept) {
  const std::string name = provider.displayName();
  try {
    // A null pointer throws nothing and falls through to the general sentence at the end.
    if (error) std::rethrow_exception(error);
  } catch (const PrivateModeError& refused) {
    const std::string sentence = refused.what();
    return sentence.empty() ? "This conversation is Private, so nothing was sent." : sentence;
  } catch (const ProviderError& failed) {
    switch (failed.kind()) {
      case ProviderError::Case::promptTooLong: return ContextAdvice::promptTooLong(modelName, hasDocuments);
      case ProviderError::Case::missingAPIKey: return name + " needs an API key. Add it in Settings.";
      case ProviderError::Case::invalidResponse: return name + " sent a reply that couldn’t be read.";
      // Only this kind goes on to the status switch below; the others have returned.
      case ProviderError::Case::badStatus: break;
    }
    switch (failed.status()) {
      case 401:
      case 403:
        return name + " rejected your API key. Check it in Settings.";
      case 404:
        return name + " doesn’t know that model name. Check the model in the header.";
      case 429:
        return name + " says you’re sending too fast or are out of credit.";
      default: {
        // Status 500 with {"error":{"message":"Overloaded"}} ends in "(error 500): Overloaded.";
        // without a message it ends in "(error 500)."
        const std::string said = serverMessage(failed.body());
        const std::string head = name + " couldn’t answer (error " + std::to_string(failed.status()) + ")";
        return said.empty() ? head + "." : closed(head + ": " + said);
      }
    }
  } catch (const HttpError& failed) {
    // Both conditions must hold: a refused connection to a provider that is not local gets the
    // network sentence below.
    if (provider.isLocal() && failed.kind() == HttpError::Case::cannotConnect)
      return "Ollama isn’t running. Open the Ollama app and try again.";
    if (failed.kind() == HttpError::Case::connectionLost)
      return "The connection to " + name + " was lost while the reply came in." +
             (replyKept ? " What arrived is kept." : "");
    return std::string("Network problem: ") + failed.what();
  } catch (const std::exception& other) {
    return other.what();
  } catch (...) {
  }
  return "Something went wrong.";
}

}  // namespace sundrelane
