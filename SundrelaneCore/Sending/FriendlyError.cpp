#include "Sending/FriendlyError.hpp"

#include "Models/ContextAdvice.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

std::string friendlyError(std::exception_ptr error, const LLMProvider& provider, std::string_view modelName,
                          bool hasDocuments) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const PrivateModeError& refused) {
    const std::string sentence = refused.what();
    return sentence.empty() ? "This conversation is Private, so nothing was sent." : sentence;
  } catch (const ProviderError& failed) {
    if (failed.kind() == ProviderError::Case::promptTooLong)
      return ContextAdvice::promptTooLong(modelName, hasDocuments);
    if (failed.kind() == ProviderError::Case::badStatus) {
      const std::string name = provider.displayName();
      switch (failed.status()) {
        case 401:
        case 403:
          return name + " rejected your API key. Check it in Settings.";
        case 404:
          return name + " doesn’t know that model name. Check the model in the header.";
        case 429:
          return name + " says you’re sending too fast or are out of credit.";
        default:
          return name + " error " + std::to_string(failed.status()) + ": " +
                 Text::prefixCharacters(failed.body(), 200);
      }
    }
    return failed.what();
  } catch (const HttpError& failed) {
    if (provider.isLocal() && failed.kind() == HttpError::Case::cannotConnect)
      return "Ollama isn’t running. Open the Ollama app and try again.";
    return std::string("Network problem: ") + failed.what();
  } catch (const std::exception& other) {
    return other.what();
  } catch (...) {
  }
  return "Something went wrong.";
}

}  // namespace sundrelane
