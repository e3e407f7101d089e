#include "Guard/NameFinder.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "Guard/WordList.hpp"
#include "Guard/WordTokens.hpp"

namespace sundrelane {

namespace {

using WordTokens::Token;

// Lower-case words that may stand inside a name: "Bank of England", "Ludwig van Beethoven", "Pieter van der
// Berg".
const std::unordered_set<std::string> particles{"of",  "de",  "van", "von", "der",  "den", "da",  "la", "le",
                                                "du",  "del", "di",  "della", "dos", "das", "bin", "al", "y",
                                                "ter", "ten", "ibn", "zu",  "dei", "degli", "do", "des", "el"};

// Articles of Romance languages that join a given name to a family name that is no common word: "Simone de
// Beauvoir", "Fatima al Zahra".
const std::unordered_set<std::string> romanceParticles{"de", "du", "la", "le", "al", "el"};

// Particles that are no article or preposition of a language the finder reads: they join a name after a given
// name on their own ("Giovanni di Stefano", "Ursula von Brandt").
const std::unordered_set<std::string> nameOnlyParticles{"van", "von", "da", "di", "dos", "das", "ibn", "bin",
                                                        "ter", "ten", "zu", "del", "della", "degli", "dei"};

// Words right before a name that make a run of unknown capitalised words (or a lower-case given name) a
// person: "call john", "a message from Oluwaseun Bakare", "Hi Marcus".
const std::unordered_set<std::string> personLeads{"call", "text", "email", "ask", "tell", "remind", "meet", "met",
                                                  "with", "from", "thank", "thanks", "invite", "dear", "hi", "hello",
                                                  "hey", "told", "asked", "cc", "ping", "message", "by", "and", "to",
                                                  "did", "does", "visit", "see", "pick", "miss", "brother", "sister",
                                                  "mum", "mom", "dad", "mother", "father", "son", "daughter", "wife",
                                                  "husband", "partner", "cousin", "uncle", "aunt", "auntie", "grandma",
                                                  "grandpa", "grandmother", "grandfather", "niece", "nephew", "friend",
                                                  "colleague", "boss", "neighbour", "neighbor", "landlord", "landlady",
                                                  "boyfriend", "girlfriend", "fiance", "fiancee", "roommate",
                                                  "flatmate", "housemate"};

// The person leads after which one unknown word is a person too ("my brother Tendai", "Hi Tendai"), not only
// a run of them: the rest ("to", "from", "with") as often lead to a place or a product.
const std::unordered_set<std::string> oneWordPersonLeads{
    "call", "text", "email", "ask", "tell", "remind", "meet", "met", "thank", "thanks", "invite", "dear", "hi",
    "hello", "hey", "told", "asked", "cc", "ping", "brother", "sister", "mum", "mom", "dad", "mother", "father",
    "son", "daughter", "wife", "husband", "cousin", "uncle", "aunt", "auntie", "grandma", "grandpa", "grandmother",
    "grandfather", "niece", "nephew", "boyfriend", "girlfriend", "fiance", "fiancee", "roommate", "flatmate",
    "housemate"};

// Words right before a well-known organisation whose name is also a common word that make it the
// organisation: "works at Shell", "a call from Oracle".
const std::unordered_set<std::string> organizationLeads{"at", "from", "of", "with", "for", "by", "joined", "left",
                                                        "via", "to"};

// The person leads that are verbs taking a person as their object.
const std::unordered_set<std::string> personVerbLeads{"call", "text", "email", "ask", "tell", "remind", "meet",
                                                      "met", "told", "asked", "thank", "invite", "cc", "ping"};

// Verbs right after a name that make it a person: "Georgia said", "Grace called".
const std::unordered_set<std::string> personVerbs{
    "said", "says", "asked", "asks", "called", "calls", "sent", "sends", "wrote", "writes", "told", "tells",
    "wants", "wanted", "replied", "emailed", "texted", "thinks", "thought", "signed", "left", "joined", "went"};

// Verbs right after a well-known organisation's name that make it the organisation also where it opens a
// sentence or is a common word too: "Oracle sent an audit letter", "Currys won't repair it", "SAS lost my
// suitcase".
const std::unordered_set<std::string> organizationVerbs{
    "announced", "announces", "sent",     "sends",     "closed",   "closes",   "raised",   "raises",  "charged",
    "charges",   "paid",      "pays",     "bought",    "buys",     "sold",     "sells",    "cancelled", "canceled",
    "cancels",   "issued",    "published", "hired",    "hires",    "launched", "launches", "released", "refunded",
    "refunds",   "rejected",  "rejects",  "approved",  "approves", "blocked",  "blocks",   "froze",   "freezes",
    "delayed",   "delays",    "confirmed", "denied",   "denies",   "offered",  "offers",   "owns",    "owned",
    "acquired",  "acquires",  "sued",     "sues",      "won't",    "wouldn't", "didn't",   "doesn't", "lost",
    "manages",   "emailed",   "replied",  "wrote",     "said",     "says",     "texted",   "called"};

// Greetings before the name of the one greeted, and the auxiliaries that open a question about what someone did.
const std::unordered_set<std::string> greetings{"hi",     "hello",  "hey",  "dear",     "thanks",       "thank",
                                                "morning", "evening", "bye", "congrats", "congratulations"};
const std::unordered_set<std::string> questionAuxiliaries{"did",   "does", "can",  "could", "will",
                                                          "would", "has",  "have", "should"};

// Possessive determiners, and the other words that make a noun phrase of what follows them.
const std::unordered_set<std::string> possessives{"my", "our", "your", "his", "her", "their", "its"};
const std::unordered_set<std::string> determiners{"the", "a", "an", "this", "that", "these", "those", "each", "every", "any", "no"};

// Verbs that tell of what a firm or a body did, and seldom of a person: a run of capitalised words before one
// is an organisation's name when no word of it is a known person's ("Harbourside Lettings charged a fee").
const std::unordered_set<std::string> businessVerbs{
    "announced", "announces", "charged",  "charges",  "issued",   "published", "hired",   "hires",  "launched",
    "launches",  "refunded",  "refunds",  "acquired", "acquires", "sued",      "insures", "manage", "shipped",
    "sponsors",  "sponsored", "froze",    "overcharged", "overcharges", "dispatched", "waived", "reimbursed",
    "credited",  "debited",   "deducted", "throttled", "disconnected", "repossessed", "restocked", "discontinued",
    "rebranded", "merged",    "relocated", "outsourced", "downsized", "invoiced", "billed", "doubled", "tripled",
    "recalled",  "delisted",  "compensated", "price-matched"};

// Words that are no name alone and lead a firm's name before a word that says it is a firm: "Northern Lights
// Media", "New Horizon Bank".
const std::unordered_set<std::string> firmLeads{"north",    "south",    "east",    "west", "central",
                                                "northern", "southern", "eastern", "western", "new"};

// Verbs in the past tense that tell as often of a meeting or a program as of a firm: "Daily Standup moved".
const std::unordered_set<std::string> eventVerbs{"moved",  "started", "ended",  "finished", "happened", "crashed",
                                                 "failed", "changed", "lasted", "passed",   "worked",   "overran"};

// The verbs among those above that a well-known firm's name before them makes what the firm did: "Target
// changed the policy" (but "Three failed").
const std::unordered_set<std::string> firmEventVerbs{"moved", "changed"};

// Verbs right after a place's name that make it the place's team: "Tottenham lost again".
const std::unordered_set<std::string> teamVerbs{"won", "lost", "beat", "drew", "thrashed"};

// The last word of a line that signs a message before the writer's name: "Thanks,", "Best regards,".
const std::unordered_set<std::string> signOffs{"thanks", "thank", "cheers", "regards", "best", "sincerely", "faithfully",
                                               "truly", "love", "soon", "wishes", "thx", "ta", "bye", "xx", "later"};

// Words after an organisation's name that make it a product's: "Google Maps", "Microsoft Teams", "YouTube
// videos". A product is no organisation.
const std::unordered_set<std::string> productWords{
    "maps",   "docs",     "drive",   "prime",   "teams",    "music",   "photos",  "pay",       "wallet",  "store",
    "play",   "cloud",    "office",  "search",  "translate", "meet",   "chat",    "assistant", "home",    "pixel",
    "galaxy", "watch",    "tv",      "plus",    "premium",  "wrapped", "marketplace", "messenger", "reels", "stories",
    "shorts", "eats",     "app",     "apps",    "video",    "videos",  "account", "subscription", "playlist",
    "phone",  "phones",   "laptop",  "laptops", "tablet",   "console", "browser", "headphones", "earbuds", "notifications",
    "sync",   "update",   "updates", "backup",  "backups", "calendar", "sheets", "slides",   "forms",   "keep",
    "lens",   "news",     "books",   "fit",     "classroom", "earth",  "card",    "cards",    "points",  "rewards",
    "air",    "pro",      "max",     "ultra",   "mini",     "lite",    "originals",
    "word",   "excel",    "outlook", "powerpoint", "edge",   "windows", "xbox",    "surface",  "echo",    "kindle",
    "chrome", "firefox",  "safari",  "photoshop", "alexa",  "siri",    "android", "acrobat",  "lightroom", "illustrator"};

// Organisation words that also name a unit inside any organisation: "the Accounts Department", "the Steering
// Committee" are no organisation's name unless some other word of the run is a name.
const std::unordered_set<std::string> unitHeads{"department", "committee", "team", "office", "desk", "division",
                                                "unit", "center", "centre", "council", "board", "group", "service",
                                                "services", "transport", "energy", "communications", "practice",
                                                "pharmacy", "surgery"};

// Last words of a small firm's, a school's, a utility's or a club's name that say what it is: "Northgate
// Plumbing", "Oakwood High", "Bristol Water", "Wycombe Wanderers". They are common words too ("Kitchen Cleaning
// is on the rota"), so they make a run a firm only where a word of it is no common one, words around it tell
// what a firm did, or it stands inside a sentence without an article.
const std::unordered_set<std::string> tradeHeads{
    "plumbing",   "plumbers",    "dental",     "dentists",  "removals",   "builders",   "estates",
    "lettings",   "properties",  "logistics",  "kitchens",  "nursery",    "vets",       "veterinary", "roofing",
    "travel",     "accountants", "solicitors", "electrical", "electricians", "construction", "engineering",
    "cleaning",   "garage",      "cars",      "taxis",      "couriers",   "landscaping", "opticians",
    "architects", "interiors",   "joinery",    "glazing",   "scaffolding", "decorators", "homes",     "foods",
    "digital",    "creative",    "design",     "printing",  "fitness",    "gym",        "salon",     "barbers",
    "florist",    "florists",    "cafe",       "café",      "coffee",     "deli",       "catering",  "kennels",
    "cattery",    "storage",     "haulage",    "freight",   "realty",     "mortgages",
    "recruitment", "security",   "dentistry",  "physio",    "physiotherapy", "tutoring", "childcare", "autos",
    "mobile",     "broadband",   "water",      "gas",       "power",      "electric",   "rail",      "trains",
    "buses",      "housing",     "primary",    "secondary", "elementary", "high",       "montessori", "united",
    "rovers",     "wanderers",   "athletic",   "albion"};

// Makers of cars, whose names stand for their cars after "the" as after "a" or "my": "The Honda broke down".
const std::unordered_set<std::string> carMakers{
    "tesla",   "honda",   "toyota",  "audi",    "bmw",     "volvo",   "kia",     "porsche", "ferrari", "fiat",
    "nissan",  "renault", "peugeot", "hyundai", "volkswagen", "mercedes-benz", "lexus", "mazda", "skoda", "subaru"};

// Firms whose name is also their app or service, where what is watched, posted or sent goes: "watched it on
// Netflix", "Instagram won't load" are the app, "Netflix raised its prices" the firm.
const std::unordered_set<std::string> platforms{"netflix", "spotify",  "youtube",  "instagram", "facebook", "whatsapp",
                                                "tiktok",  "twitter",  "snapchat", "pinterest", "reddit",   "linkedin",
                                                "discord", "twitch",   "skype",    "tumblr",    "hulu"};

// Words after a platform's name that tell how the app works for its user: "keeps crashing", "is down", "won't
// load".
const std::unordered_set<std::string> appFailures{"keeps",    "kept", "crashed", "crashes",
                                                  "crashing", "lags", "glitched"};
const std::unordered_set<std::string> appStates{"down",    "slow",    "broken",  "offline", "buggy",   "glitchy",
                                                "laggy",   "unusable", "frozen", "load",    "loading", "open",
                                                "opening", "work",    "working", "play",    "playing", "start",
                                                "connect", "connecting", "sync", "syncing", "update",  "updating"};

// Words of a trade that are no names alone but end a firm's name after words that name no one: "Kelso Pine
// Marketing", "Quorra Home Security".
const std::unordered_set<std::string> firmTrades{"service", "marketing", "design", "security", "engineering",
                                                 "research", "finance", "legal", "training", "data", "media"};

// Words right after the name of a firm that says its trade that make it the firm: a verb that tells what someone
// did, or an adverb before one ("Kestrel Removals quoted too much", "Redwood Properties wants the deposit").
const std::unordered_set<std::string> tradeVerbs{
    "quoted", "quotes", "fixed",   "fixes",   "finished", "fitted",    "replaced", "repaired", "installed", "filed",
    "saw",    "sees",    "lost",    "delivered", "delivers", "closes",   "closed",   "opens",     "opened",
    "wants",  "wanted", "sent",    "sends",   "charged",  "charges",   "billed",   "invoiced", "refunded",  "refunds",
    "said",   "says",   "called",  "rang",    "emailed",  "texted",    "replied",  "cancelled", "canceled", "booked",
    "did",    "does",   "didn't",  "doesn't", "won't",    "never",     "still",    "just",     "came",      "turned",
    "offered", "offers", "asked",   "told",     "messed",    "damaged",  "needs",    "has",       "had",
    "collected", "cleaned", "painted", "approved", "rejected", "confirmed", "raised",  "dropped",   "sorted"};

// Words before "at" that make the name after it a workplace, a place of study or a firm one deals with: "works
// at Brightwell", "a job at Novexa", "studied at Stanwick", "my account at Kelvin Hughes".
const std::unordered_set<std::string> workWords{
    "work",      "works",     "worked",    "working",  "job",        "jobs",     "interview", "interviews",
    "intern",    "interning", "internship", "placement", "employed", "shift",    "shifts",    "contract",
    "role",      "position",  "started",   "starts",   "study",      "studied",  "studies",   "studying",
    "student",   "students",  "degree",    "teach",    "teaches",    "taught",   "teaching",  "lecturer",
    "professor", "researcher", "appointment", "appointments", "account", "accounts", "volunteer", "volunteers",
    "volunteering", "nurse",  "doctor",    "engineer", "manager",    "analyst",  "developer"};

// Words before "at", "with" or "from" that make the name after it a firm one buys from, banks or is insured
// with: "bank with Zorbly", "ordered from Plumio", "shop at Brackley".
const std::unordered_set<std::string> dealingWords{"bank",   "banks",    "banking",  "banked", "insured", "insure",
                                                   "ordered", "order",   "ordering", "bought", "buy",     "buying",
                                                   "shop",   "shops",    "shopping", "shopped", "mortgage"};

// Words before a name that make it an animal's or a storm's, not a person's: "my cat Luna", "the puppy,
// Bella,", "Hurricane Milton", "Storm Ciaran".
const std::unordered_set<std::string> animalWords{"cat",    "dog",    "puppy",  "kitten", "pup",     "pet",
                                                  "horse",  "pony",   "rabbit", "hamster", "parrot", "budgie",
                                                  "tortoise", "goldfish", "kitty", "doggo", "mare", "gelding",
                                                  "stallion", "gerbil", "ferret", "lizard", "snake", "cockatiel"};
const std::unordered_set<std::string> stormWords{"hurricane", "storm", "typhoon", "cyclone"};

// Last words that make a run a place, whatever its first word: "Margaret River", "Lake Victoria" is not.
const std::unordered_set<std::string> placeHeads{"river",  "lake",   "island", "islands", "bay",   "valley",
                                                 "beach",  "creek",  "falls",  "coast",   "county", "mountains",
                                                 "hills",  "forest", "desert", "sea",     "ocean", "peninsula",
                                                 "canyon", "gorge",  "glacier"};

// Nouns that a name stands before when it names a thing after a person or place, not the person or place:
// "the Monty Hall problem", "a Victoria sponge", "Jordan shoes", "the Nobel prize".
const std::unordered_set<std::string> eponymHeads{
    "problem",  "theorem",   "paradox",    "effect",  "law",      "principle", "conjecture", "hypothesis",
    "equation", "constant",  "inequality", "lemma",   "algorithm", "method",   "distribution", "transform",
    "series",   "number",    "numbers",    "scale",   "index",    "curve",     "diagram",    "cipher",
    "syndrome", "disease",   "sponge",     "cake",    "pudding",  "sauce",     "salad",      "sandwich",
    "shoes",    "sneakers",  "trainers",   "boots",   "jeans",    "prize",     "award",      "medal",
    "trophy",   "machine",   "test",       "complex", "fallacy",  "dilemma",   "maneuver",   "manoeuvre",
    "ketchup",  "mustard",   "cheese",     "wine",    "ham",      "beans",     "tea",        "rice",
    "pesto",    "honey",     "pie",        "tart",    "stew",     "soup",      "biscuits",   "sausages",
    "slippers", "earrings",  "lights",     "alerts",  "league",   "flowers",   "bushes",     "berries",
    "petals",   "gold",      "silver",     "green",   "blue",     "pink",      "cocktail",   "whisky",
    "pizza",    "pasta",     "burger",     "nights",  "night",     "dishwasher", "dishwashers", "vacuum",
    "fridge",   "oven",      "kettle",     "drill",   "blender",  "cluster",   "clusters",   "pipeline", "pipelines",
    "server",   "servers",   "theme",      "themes",  "template", "templates", "plugin",     "plugins",  "module",
    "modules",  "package",   "packages",   "config",  "framework", "handbag",  "jacket",     "perfume",  "guitar"};

// Nouns after a possessive name that still make it a thing named after someone: "Parkinson's disease", "Murphy's
// law", "St Patrick's Day" (but "Anna's shoes").
const std::unordered_set<std::string> possessiveEponymHeads{
    "disease", "syndrome", "law",  "laws", "theorem",    "principle", "paradox", "razor", "constant",
    "rule",    "equation", "lemma", "conjecture", "hypothesis", "day", "eve",     "palsy", "ataxia"};

// Words opening a sentence right before someone's name that leave it the person's: adverbs, interjections, words
// of feeling, titles and verbs that take a person ("Maybe Chloe knows", "Poor Anna", "Coach Taylor", "Send Tom the
// file"). After any other capitalised common word a lone name is part of a compound with it: "Bloody Mary".
const std::unordered_set<std::string> nameOpeners{
    "maybe",  "perhaps", "even",    "only",   "just",    "poor",    "dear",    "sweet",   "little", "lucky",
    "welcome", "sorry",  "congrats", "congratulations", "wish", "remind", "message", "ring",  "ping",   "bless",
    "let",    "have",    "get",     "go",     "yes",     "no",      "oh",      "ah",      "well",   "ok",
    "okay",   "tonight", "tomorrow", "today", "yesterday", "later", "meanwhile", "anyway", "also",  "still",
    "please", "thanks",  "cheers",  "cc",     "tag",     "ask",     "tell",    "call",    "text",   "email",
    "invite", "thank",   "meet",    "happy",  "brave",   "clever",  "good",    "old",     "young",  "baby",
    "send",   "give",    "pay",     "show",   "bring",   "help",    "wake",    "pass",    "forward", "phone",
    "contact", "find",   "warn",    "add",    "loop",    "introduce", "chase", "nudge",   "hug",    "kiss",
    "take",   "collect", "fetch",   "drop",   "book",    "follow",  "trust",   "blame",   "miss",   "love",
    "hope",   "guess",   "say",     "sent",   "gave",    "paid",    "saw",     "heard",   "spoke",  "talked",
    "hiya",   "howdy",   "yo",      "night",  "nite",    "bye",     "coach",   "chef",    "nurse",  "pastor",
    "officer", "agent",  "detective", "inspector", "nana", "nan",   "gran",    "granny",  "grandad", "papa",
    "mama",   "bro",     "sis",     "mate",   "buddy",   "team",    "update",  "brief",   "poke",   "dm"};

// Words right before a lone place's name that make it the place where it may also be a thing: "moved to Bordeaux".
const std::unordered_set<std::string> placeLeads{"in",     "to",      "from",   "near",     "through", "around",
                                                 "across", "via",     "visit",  "visited",  "visiting", "of",
                                                 "outside", "towards", "toward", "at"};

// Plural forms of "be" and "have" after the second word of a run: that word is a plural noun, not a verb.
const std::unordered_set<std::string> pluralVerbs{"are", "were", "aren't", "weren't", "have", "haven't"};

// One word of the text as the finder sees it.
struct TextWord {
  Token token;       // the whole word
  int32_t end = 0;   // end without a possessive "'s"
  std::string key;   // folded, without the possessive
  bool capitalised = false;
  bool allCapitals = false;
  // Which word lists hold the word (the bits below), each looked up once when first asked.
  mutable uint16_t looked = 0, lists = 0;
};

// The word lists a word may stand in, as bits of TextWord::lists.
enum : uint16_t {
  kCommon = 1 << 1, kGiven = 1 << 2, kGivenFirstPart = 1 << 3, kSurname = 1 << 4,
  kPlace = 1 << 5, kOrganizationWord = 1 << 6, kHonorific = 1 << 7, kFunctionWord = 1 << 8, kNonName = 1 << 9,
  kAcronym = 1 << 10, kParticle = 1 << 11,
  // Bits of the finder's lexicon only: the word itself is a common word; a known place or organisation of
  // several words goes on from these words; the whole key is a well-known organisation (written in capitals
  // only where kCapitalsOnly is set too).
  kListedCommon = 1 << 12, kNamePrefix = 1 << 13, kOrganization = 1 << 14, kCapitalsOnly = 1 << 15,
};

bool sentenceBreakIn(const icu::UnicodeString& text, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = text.charAt(i);
    if (c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u';' || c == u'\n' || c == u'\r' || c == u'\u2022' ||
        c == u'*' || c == u'#' || c == u'|')
      return true;
  }
  return false;
}

// The gap between two words lets them belong to one name: spaces on one line, or an initial's full stop, or
// an ampersand.
bool joinsName(const icu::UnicodeString& text, const TextWord& left, const TextWord& right) {
  if (left.end != left.token.end) return false;  // a possessive ends the name
  const int32_t from = left.token.end, to = right.token.start;
  if (to - from < 1 || to - from > 3) return false;
  bool sawDot = false, sawAmpersand = false;
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = text.charAt(i);
    if (c == u' ' || c == u'\u00A0') continue;
    if (c == u'.' && !sawDot && left.token.end - left.token.start == 1) sawDot = true;
    else if (c == u'&' && !sawAmpersand) sawAmpersand = true;
    else return false;
  }
  return true;
}

}  // namespace

const NameFinder& NameFinder::shared() {
  static const NameFinder finder;
  return finder;
}

NameFinder::NameFinder()
    : givenNames_(WordList::foldedSet("given-names.txt")),
      surnames_(WordList::foldedSet("surnames.txt")),
      organizationWords_(WordList::foldedSet("organization-words.txt")),
      honorifics_(WordList::foldedSet("honorifics.txt")),
      nonNames_(WordList::foldedSet("non-names.txt")),
      commonWords_(WordList::foldedSet("english-words.txt")),
      acronyms_(WordList::foldedSet("acronyms.txt")),
      thingNames_(WordList::foldedSet("thing-names.txt")) {
  // The packaged lists hold many names that are also common words ("Guy", "Rust"); only the hand-written lists
  // are trusted with those.
  for (auto [list, into] : {std::pair{"given-names-packaged.txt", &givenNames_}, {"surnames-packaged.txt", &surnames_}})
    for (const std::string& name : WordList::foldedSet(list)) {
      if (!commonWords_.contains(name)) into->insert(name);
      else if (into == &givenNames_) commonGivenNames_.insert(name);
    }
  // Keys of several words join their folded words with single spaces.
  auto keyOf = [](const std::string& entry, std::size_t& words) {
    const icu::UnicodeString utf16 = Text::toUnicodeString(entry);
    const auto tokens = WordTokens::words(utf16);
    std::string key;
    for (const Token& token : tokens) key += (key.empty() ? "" : " ") + WordTokens::folded(utf16, token);
    words = tokens.size();
    return key;
  };
  // The keys of a name's first words, so the look-up of longer names stops where no listed name goes on.
  auto addPrefixes = [&](const std::string& key) {
    for (std::size_t space = key.find(' '); space != std::string::npos; space = key.find(' ', space + 1))
      namePrefixes_.insert(key.substr(0, space));
  };
  for (const char* list : {"countries.txt", "cities.txt", "places-packaged.txt"}) {
    for (const std::string& place : WordList::entries(list)) {
      std::size_t words = 0;
      const std::string key = keyOf(place, words);
      places_.insert(key);
      addPrefixes(key);
      longestPlace_ = std::max(longestPlace_, words);
    }
  }
  for (const char* list : {"fiction.txt", "fiction-packaged.txt", "products-packaged.txt"})
    for (const std::string& name : WordList::entries(list)) {
      std::size_t words = 0;
      fiction_.insert(keyOf(name, words));
    }
  bool handWritten = true;
  auto addOrganization = [&](const std::string& name) {
    std::size_t words = 0;
    const std::string key = keyOf(name, words);
    const icu::UnicodeString utf16 = Text::toUnicodeString(name);
    const bool capitalsOnly = utf16.length() > 1 && utf16 == icu::UnicodeString(utf16).toUpper();
    // A one-word name that is also a common word ("Shell", "Orange") would be found in every other sentence.
    if (words == 1 && !capitalsOnly && commonWords_.contains(key)) {
      if (handWritten) commonWordOrganizations_.insert(key);
      return;
    }
    auto [entry, added] = organizations_.emplace(key, capitalsOnly);
    if (!added) entry->second = entry->second && capitalsOnly;
    addPrefixes(key);
    longestPlace_ = std::max(longestPlace_, words);
  };
  for (const std::string& name : WordList::entries("organizations.txt")) addOrganization(name);
  handWritten = false;
  for (const std::string& name : WordList::entries("organizations-packaged.txt")) addOrganization(name);
  for (const char* list : {"organization-forms.txt", "organization-forms-packaged.txt"})
    for (const std::string& form : WordList::entries(list)) {
      const icu::UnicodeString utf16 = Text::toUnicodeString(form);
      auto& forms = legalForms_[utf16.charAt(0)];
      if (std::find(forms.begin(), forms.end(), utf16) == forms.end()) forms.push_back(utf16);
    }
  for (auto& [first, forms] : legalForms_)
    std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.length() > b.length(); });
  for (const char* language : {"en", "de", "fr", "es", "it", "nl", "pt"})
    functionWords_.emplace(language, WordList::foldedSet(std::string("stopwords-") + language + ".txt"));
  // One look-up answers for every list a word is in.
  std::unordered_map<std::string, uint16_t> lexicon;
  for (auto [set, bit] : {std::pair{&givenNames_, kGiven}, {&surnames_, kSurname}, {&places_, kPlace},
                          {&organizationWords_, kOrganizationWord}, {&honorifics_, kHonorific}, {&nonNames_, kNonName},
                          {&acronyms_, kAcronym}, {&commonWords_, kListedCommon}, {&namePrefixes_, kNamePrefix}})
    for (const std::string& word : *set) lexicon[word] |= bit;
  for (const auto& [name, capitalsOnly] : organizations_)
    lexicon[name] |= static_cast<uint16_t>(kOrganization | (capitalsOnly ? kCapitalsOnly : 0));
  lexicon_ = Lexicon(lexicon);
}

namespace {

// FNV-1a with a final mix, so that the low bits that pick a slot depend on every byte.
uint64_t keyHash(std::string_view key) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  return hash ^ (hash >> 33);
}

}  // namespace

NameFinder::Lexicon::Lexicon(const std::unordered_map<std::string, uint16_t>& entries) {
  std::size_t capacity = 16;
  while (capacity < entries.size() * 2) capacity *= 2;
  slots_.resize(capacity);
  mask_ = capacity - 1;
  for (const auto& [key, lists] : entries) {
    const uint64_t hash = keyHash(key);
    std::size_t at = hash & mask_;
    while (slots_[at].length != UINT32_MAX) at = (at + 1) & mask_;
    slots_[at] = Slot{static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(keys_.size()),
                      static_cast<uint32_t>(key.size()), lists};
    keys_ += key;
  }
}

uint16_t NameFinder::Lexicon::listsOf(std::string_view key) const {
  if (slots_.empty()) return 0;
  const uint64_t hash = keyHash(key);
  const auto check = static_cast<uint32_t>(hash >> 32);
  for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.length == UINT32_MAX) return 0;
    if (slot.check == check && slot.length == key.size() && keys_.compare(slot.offset, slot.length, key) == 0)
      return slot.lists;
  }
}

uint16_t NameFinder::listsOf(std::string_view key) const { return lexicon_.listsOf(key); }

int32_t NameFinder::legalFormAt(const icu::UnicodeString& text, int32_t at) const {
  // One space (or a comma and a space) between the name and its form: "Vitale S.p.A.", "Acme, Inc.".
  if (at + 1 < text.length() && text.charAt(at) == u',') ++at;
  if (at + 1 >= text.length() || text.charAt(at) != u' ') return 0;
  const auto forms = legalForms_.find(text.charAt(at + 1));
  if (forms == legalForms_.end()) return 0;
  for (const icu::UnicodeString& form : forms->second) {
    const int32_t end = at + 1 + form.length();
    if (end > text.length() || text.compare(at + 1, form.length(), form) != 0) continue;
    if (end < text.length() && (u_isalnum(text.char32At(end)) || text.charAt(end) == u'-')) continue;
    return end;
  }
  return 0;
}

const NameFinder::WordSet& NameFinder::functionWords(std::string_view language) const {
  auto found = functionWords_.find(language);
  if (found == functionWords_.end()) found = functionWords_.find("en");
  return found->second;
}

std::vector<EntityMatch> NameFinder::find(const icu::UnicodeString& text, std::string_view language) const {
  const WordSet& stop = functionWords(language);
  const std::vector<Token> tokens = WordTokens::words(text);
  std::vector<TextWord> words;
  words.reserve(tokens.size());
  for (const Token& token : tokens) {
    TextWord word{token, token.end, {}, false, false};
    const UChar32 first = text.char32At(token.start);
    // "al-Zahra", "el-Amin": an Arabic article written in lower case before a capitalised name.
    const bool articleName = (first == u'a' || first == u'e') && token.end - token.start > 4 &&
                             text.charAt(token.start + 1) == u'l' && text.charAt(token.start + 2) == u'-' &&
                             u_isupper(text.char32At(token.start + 3));
    word.capitalised = u_isupper(first) || u_istitle(first) || articleName;
    // "eBay", "easyJet": a well-known firm that writes its name with a small first letter (and a capital among
    // the next four, so most words cost a few reads).
    if (!word.capitalised && token.end - token.start >= 4 && u_isalpha(first)) {
      bool innerCapital = false;
      for (int32_t k = token.start + 1; k < std::min(token.end, token.start + 5) && !innerCapital; ++k)
        innerCapital = u_isupper(text.charAt(k));
      word.capitalised = innerCapital && (listsOf(WordTokens::folded(text, token)) & kOrganization);
    }
    if (!word.capitalised) {
      // Lower-case words are looked up as particles, as the words around a name, and as given names.
      if ((token.end - token.start >= 2 || first == u'y') && token.end - token.start <= 12 && u_isalpha(first))
        word.key = WordTokens::folded(text, token);
      words.push_back(std::move(word));
      continue;
    }
    if (token.end - token.start > 2) {
      const char16_t apostrophe = text.charAt(token.end - 2);
      if ((apostrophe == u'\'' || apostrophe == u'\u2019') && (text.charAt(token.end - 1) == u's')) word.end -= 2;
    }
    word.key = WordTokens::folded(text, Token{token.start, word.end});
    word.allCapitals = word.end - token.start > 1;
    for (int32_t i = token.start; i < word.end && word.allCapitals; ++i)
      if (u_isalpha(text.charAt(i)) && !u_isupper(text.charAt(i))) word.allCapitals = false;
    words.push_back(std::move(word));
  }

  // The lists that hold a word, looked up once: a run is judged by several rules that ask the same of its
  // words. The lexicon answers for most lists at once; the text's function words, the inflected forms of common
  // words and the first part of a hyphenated given name are looked up only when asked for.
  constexpr uint16_t kLooked = kListedCommon;  // in TextWord::looked: the lexicon was asked
  auto in = [&](const TextWord& w, uint16_t wanted) {
    if (w.key.empty()) return false;
    // Most words asked about are lower-case words between names, asked whether they are particles: the short
    // list answers without the lexicon.
    if (wanted == kParticle) return particles.contains(w.key);
    if (!(w.looked & kLooked)) {
      w.lists |= listsOf(w.key) & ~(kCommon | kFunctionWord | kGivenFirstPart);
      w.looked |= kLooked;
    }
    const std::string& k = w.key;
    if ((wanted & (kFunctionWord | kCommon)) && !(w.looked & kFunctionWord)) {
      if (stop.contains(k)) w.lists |= kFunctionWord;
      w.looked |= kFunctionWord;
    }
    if ((wanted & kCommon) && !(w.looked & kCommon)) {
      // A common word, or an inflected form of one (the list keeps stems only): "Accounts", "Meetings".
      auto stemListed = [&](std::size_t cut) {
        return k.size() > cut + 2 && (listsOf(std::string_view(k).substr(0, k.size() - cut)) & kListedCommon);
      };
      if ((w.lists & (kListedCommon | kFunctionWord)) || (k.ends_with("s") && stemListed(1)) ||
          (k.ends_with("es") && stemListed(2)) || (k.ends_with("ed") && (stemListed(2) || stemListed(1))) ||
          (k.ends_with("ing") && stemListed(3)) || (k.ends_with("ly") && stemListed(2)))
        w.lists |= kCommon;
      w.looked |= kCommon;
    }
    if ((wanted & kGivenFirstPart) && !(w.looked & kGivenFirstPart)) {
      // "Jean-Luc" counts as a given name through its first part.
      if (const std::size_t hyphen = k.find('-'); hyphen != std::string::npos)
        if (listsOf(std::string_view(k).substr(0, hyphen)) & kGiven) w.lists |= kGivenFirstPart;
      w.looked |= kGivenFirstPart;
    }
    return (w.lists & wanted) != 0;
  };
  auto givenName = [&](const TextWord& w) { return in(w, kGiven | kGivenFirstPart); };
  auto knownName = [&](const TextWord& w) { return in(w, kGiven | kGivenFirstPart | kSurname | kPlace); };
  auto common = [&](const TextWord& w) { return in(w, kCommon); };

  // Known places and organisations may span words that are no names alone ("New York", "Wells Fargo"): mark
  // them first, each as one unit of words [i, unitEnd[i]), the longest known name from each word.
  enum class Known : uint8_t { none, place, organization };
  std::vector<std::size_t> unitEnd(words.size(), 0);
  std::vector<Known> known(words.size(), Known::none);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].capitalised) continue;
    std::string key;
    bool capitals = true;
    for (std::size_t n = 0; n < longestPlace_ && i + n < words.size(); ++n) {
      const TextWord& word = words[i + n];
      if (n > 0 && !(word.capitalised || in(word, kParticle))) break;
      if (n > 0 && !joinsName(text, words[i + n - 1], word)) break;
      key += (n > 0 ? " " : "") + word.key;
      // A single capital counts as written in capitals: "H&M", "AT&T".
      capitals = capitals && (word.allCapitals || !word.capitalised || word.end - word.token.start == 1);
      if (!word.capitalised) continue;
      // A one-word key is the word's own, whose lists the word keeps for the rules below.
      const uint16_t lists = n == 0 ? (in(word, kPlace), word.lists) : listsOf(key);
      if (lists & kPlace) {
        unitEnd[i] = i + n + 1;
        known[i] = Known::place;
      }
      if ((lists & kOrganization) && (!(lists & kCapitalsOnly) || capitals)) {
        unitEnd[i] = i + n + 1;
        known[i] = Known::organization;
      } else if (n == 0 && word.end != word.token.end &&
                 (listsOf(WordTokens::folded(text, word.token)) & kOrganization)) {
        // A name that ends in a possessive of its own: "Sainsbury's".
        unitEnd[i] = i + 1;
        known[i] = Known::organization;
        words[i].end = words[i].token.end;
      }
      if (!(lists & kNamePrefix)) break;
    }
  }

  // A capitalised organisation word among the next few words of a name, or the two before: "PKO Bank", "RBC
  // Royal Bank", "Bank PKO".
  auto organizationWordNear = [&](std::size_t i) {
    for (std::size_t k = i; k + 1 < words.size() && k < i + 3; ++k) {
      if (!words[k + 1].capitalised || !joinsName(text, words[k], words[k + 1])) break;
      if (in(words[k + 1], kOrganizationWord)) return true;
    }
    for (std::size_t k = i; k > 0 && k + 2 > i; --k) {
      if (!words[k - 1].capitalised || !joinsName(text, words[k - 1], words[k])) break;
      if (in(words[k - 1], kOrganizationWord)) return true;
    }
    return false;
  };
  // One of `verbs` right after word `last` in its sentence.
  auto verbAfter = [&](std::size_t last, const std::unordered_set<std::string>& verbs) {
    if (last + 1 >= words.size() || words[last].end != words[last].token.end) return false;
    const TextWord& next = words[last + 1];
    return !next.capitalised && verbs.contains(next.key) && !sentenceBreakIn(text, words[last].token.end, next.token.start);
  };
  // A verb in the past tense right after word `last` in its sentence: "relocated", "invoiced".
  auto pastTenseAfter = [&](std::size_t last) {
    if (last + 1 >= words.size() || words[last].end != words[last].token.end) return false;
    const TextWord& next = words[last + 1];
    return !next.capitalised && next.key.size() > 4 && next.key.ends_with("ed") && !in(next, kFunctionWord) &&
           !eventVerbs.contains(next.key) && !sentenceBreakIn(text, words[last].token.end, next.token.start);
  };
  // What a well-known firm whose name is a common word did, said right after its name: "Target changed the
  // policy", "Ford recalled the model". A given name that is such a firm's too ("Chase") keeps to the verbs seldom
  // said of a person.
  auto commonWordFirmVerbAfter = [&](std::size_t i) {
    if (verbAfter(i, organizationVerbs) || verbAfter(i, businessVerbs)) return true;
    return !givenName(words[i]) && !commonGivenNames_.contains(words[i].key) && i + 1 < words.size() && joinsName(text, words[i], words[i + 1]) &&
           (pastTenseAfter(i) || verbAfter(i, firmEventVerbs));
  };
  // A capitalised word of a firm's name (no unit's, such as "Team") among the next few joined capitalised words
  // from `k`: "Northern Lights Media", not "Western Sales Team".
  auto firmWordAhead = [&](std::size_t k) {
    for (std::size_t n = k; n < words.size() && n < k + 3 && words[n].capitalised; ++n) {
      if ((in(words[n], kOrganizationWord) && !unitHeads.contains(words[n].key)) || tradeHeads.contains(words[n].key))
        return true;
      if (n + 1 < words.size() && !joinsName(text, words[n], words[n + 1])) break;
    }
    return false;
  };
  auto nameLike = [&](std::size_t i) {
    const TextWord& w = words[i];
    if (!w.capitalised) return false;
    if (unitEnd[i]) return true;
    if (in(w, kHonorific)) return false;
    // "PDF", "SaaS", but not the name "Lan".
    if (in(w, kAcronym) && (w.allCapitals || (w.end - w.token.start > 1 && u_isupper(text.char32At(w.end - 1)))))
      return false;
    if (w.allCapitals)
      return in(w, kOrganizationWord) || in(w, kPlace) ||
             (w.end - w.token.start <= 6 && organizationWordNear(i));
    // "Northern Lights Media", "New Horizon Bank": a compass word or "New" before a firm's word.
    const bool leadsFirm = firmLeads.contains(w.key) && i + 1 < words.size() && words[i + 1].capitalised &&
                           joinsName(text, w, words[i + 1]) && firmWordAhead(i + 1);
    if (in(w, kFunctionWord)) {
      // "Nguyễn Văn An": a given name that is also a function word counts right after a name on its line.
      return leadsFirm || (in(w, kGiven) && i > 0 && words[i - 1].capitalised && !words[i - 1].allCapitals &&
             (in(words[i - 1], kGiven) || in(words[i - 1], kSurname)) &&
             joinsName(text, words[i - 1], w) && !sentenceBreakIn(text, words[i - 1].token.end, w.token.start));
    }
    if (in(w, kNonName)) {
      // A well-known firm whose name is a common word counts before what a firm does ("Apple released the
      // update"), a country it serves ("Amazon UK") or a firm's word ("Amazon Pharmacy").
      if (i + 1 >= words.size() || !words[i + 1].capitalised || !joinsName(text, w, words[i + 1]))
        return commonWordOrganizations_.contains(w.key) &&
               (commonWordFirmVerbAfter(i) ||
                (i > 0 && organizationLeads.contains(words[i - 1].key) && words[i - 1].key != "of" &&
                 !words[i - 1].capitalised && joinsName(text, words[i - 1], w)));
      // "May Lin", "Mark Twain": a given name that is also a common word counts before a family name; "Northern
      // Rail", "Scottish Power": any before the word of a trade.
      return (in(w, kGiven) && in(words[i + 1], kSurname)) || tradeHeads.contains(words[i + 1].key) || leadsFirm ||
             (commonWordOrganizations_.contains(w.key) &&
              ((known[i + 1] == Known::place && unitEnd[i + 1] &&
                (unitEnd[i + 1] == words.size() || !words[unitEnd[i + 1]].capitalised)) ||
               in(words[i + 1], kOrganizationWord)));
    }
    return true;
  };
  auto startsSentence = [&](std::size_t i) {
    if (i == 0) return true;
    const TextWord& before = words[i - 1];
    if (!sentenceBreakIn(text, before.token.end, words[i].token.start)) return false;
    return !(in(before, kHonorific) && before.capitalised) && before.token.end - before.token.start > 1;
  };
  auto afterTitle = [&](std::size_t i) {
    if (i == 0) return false;
    const TextWord& before = words[i - 1];
    if (!before.capitalised || !in(before, kHonorific)) return false;
    const int32_t gap = words[i].token.start - before.token.end;
    if (gap < 1 || gap > 2) return false;
    for (int32_t k = before.token.end; k < words[i].token.start; ++k)
      if (text.charAt(k) != u' ' && text.charAt(k) != u'.') return false;
    return true;
  };
  // The word before `i` on the same line that makes what follows a person: "with", "call", "Hi".
  auto personLeadBefore = [&](std::size_t i) {
    if (i == 0 || sentenceBreakIn(text, words[i - 1].token.end, words[i].token.start)) return false;
    return personLeads.contains(words[i - 1].key) && words[i].token.start - words[i - 1].token.end <= 2;
  };
  auto personVerbAfter = [&](std::size_t last) { return verbAfter(last, personVerbs); };
  // The run of words [first, last] joins a word of no list to a common word and holds no known name: a firm's
  // coined name ("Brightwell Analytics", "Fernhill Software"), where a person's unknown name has no common word
  // ("Chidubem Okeke") and a team's no coined one ("Quality Control").
  auto coinedFirm = [&](std::size_t first, std::size_t last) {
    if (last == first) return false;
    bool sawCommon = false, sawCoined = false;
    for (std::size_t k = first; k <= last; ++k) {
      if (!words[k].capitalised) continue;
      if (known[k] != Known::none || knownName(words[k]) || words[k].allCapitals) return false;
      (common(words[k]) ? sawCommon : sawCoined) = true;
    }
    return sawCommon && sawCoined;
  };
  // The units of a run are a well-known organisation's arm: its name and then a country or a word of the
  // trade ("Amazon UK", "Vodafone Ireland", "Ocado Retail cancelled my order"), not one of its products ("Google
  // Calendar"). A common word makes an arm only where the words around it tell what a firm did or is.
  auto organizationArm = [&](const std::vector<std::pair<std::size_t, std::size_t>>& units) {
    const std::size_t first = units.front().first, last = units.back().second - 1;
    if (units.size() < 2 || productWords.contains(words[last].key)) return false;
    // A firm whose name is a common word makes an arm with a country only: "Amazon UK", not "Apple Pie".
    const bool commonWordFirm = units.front().second == first + 1 && commonWordOrganizations_.contains(words[first].key);
    if (known[first] != Known::organization && !commonWordFirm) return false;
    bool placesOnly = true;
    for (std::size_t u = 1; u < units.size(); ++u) {
      const auto [from, to] = units[u];
      if (from != units[u - 1].second) return false;
      if (known[from] == Known::place) continue;
      if (commonWordFirm || to != from + 1 || !common(words[from]) || knownName(words[from]) || productWords.contains(words[from].key))
        return false;
      placesOnly = false;
    }
    return placesOnly || words[last].end != words[last].token.end || verbAfter(last, organizationVerbs) ||
           verbAfter(last, businessVerbs) || verbAfter(last, tradeVerbs) || pastTenseAfter(last) ||
           (first > 0 && organizationLeads.contains(words[first - 1].key) &&
            joinsName(text, words[first - 1], words[first]));
  };
  // The unit of words [first, last] is an organisation by what it does: a well-known organisation (also one
  // whose name is a common word) or an unknown run of three to six capitals before an organisation's verb, or
  // a place before a team's.
  auto organizationSubject = [&](std::size_t first, std::size_t last) {
    if (known[first] == Known::place) return unitEnd[first] == last + 1 && verbAfter(last, teamVerbs);
    const TextWord& w = words[first];
    // After "our" or "my" a run of capitals is a kind of body, not one of them: "our HOA raised the fees".
    const bool owned = first > 0 && possessives.contains(words[first - 1].key);
    const bool organization =
        (known[first] == Known::organization && unitEnd[first] == last + 1) ||
        (first == last && (w.allCapitals && w.end - w.token.start >= 3 && w.end - w.token.start <= 6 &&
                           !in(w, kAcronym) && !owned));
    if (organization) return verbAfter(last, organizationVerbs);
    if (first == last && commonWordOrganizations_.contains(w.key)) return commonWordFirmVerbAfter(last);
    if (coinedFirm(first, last))
      return words[last].end != words[last].token.end || verbAfter(last, organizationVerbs) ||
             verbAfter(last, businessVerbs) || verbAfter(last, tradeVerbs) || pastTenseAfter(last);
    // An unknown run, or one word of no list ("Zorbly charged me twice"), before a verb seldom said of a person.
    const bool unlisted = last > first || (!common(w) && !knownName(w) && !in(w, kNonName));
    return unlisted && known[first] == Known::none && !givenName(w) && !in(words[last], kSurname) &&
           !in(w, kSurname) && verbAfter(last, businessVerbs);
  };
  // A lower-case plural noun right after word `last` that a plural verb follows makes the name its modifier:
  // "Pandora bracelets are popular", "Hermes bags are expensive".
  auto pluralNounAfter = [&](std::size_t last) {
    if (last + 2 >= words.size() || !joinsName(text, words[last], words[last + 1])) return false;
    const TextWord& next = words[last + 1];
    if (next.capitalised || next.end != next.token.end || !next.key.ends_with('s') || in(next, kFunctionWord))
      return false;
    const TextWord& verb = words[last + 2];
    return !verb.capitalised && pluralVerbs.contains(verb.key) && joinsName(text, next, verb);
  };
  // A lower-case noun right after the run that makes it a thing named after someone ("Monty Hall problem"); a
  // possessive keeps the name ("Anna's shoes").
  auto eponymAfter = [&](std::size_t last) {
    if (last + 1 >= words.size()) return false;
    const TextWord& next = words[last + 1];
    if (words[last].end != words[last].token.end) {
      // "Parkinson's disease", "Murphy's law", "St Patrick's Day".
      const int32_t gap = next.token.start - words[last].token.end;
      return possessiveEponymHeads.contains(next.key) && gap == 1 && text.charAt(words[last].token.end) == u' ';
    }
    if (next.capitalised || !joinsName(text, words[last], next)) return false;
    return eponymHeads.contains(next.key) || pluralNounAfter(last);
  };
  // A product's word right after an organisation's name: "Google Maps", "BBC iPlayer", "YouTube videos".
  auto productAfter = [&](std::size_t last) {
    if (last + 1 >= words.size() || words[last].end != words[last].token.end ||
        !joinsName(text, words[last], words[last + 1]))
      return false;
    const TextWord& next = words[last + 1];
    const int32_t start = next.token.start;
    const bool brandedWord = next.token.end - start > 2 && (text.charAt(start) == u'i' || text.charAt(start) == u'e') &&
                             u_isupper(text.char32At(start + 1));
    return brandedWord || productWords.contains(next.key);
  };
  // A firm's name after "a" or a possessive that no noun follows stands for a thing it sells: "bought a Tesla",
  // "an Airbnb for the weekend", "my Tesla needs charging" (but "a Tesco bag", "an Uber address").
  auto boughtThing = [&](std::size_t first, std::size_t last) {
    if (first == 0 || words[first].token.start - words[first - 1].token.end != 1) return false;
    const TextWord& before = words[first - 1];
    const bool indefinite = before.token.end - before.token.start <= 2 && (text.charAt(before.token.start) | 0x20) == u'a' &&
                            (before.token.end - before.token.start == 1 || (text.charAt(before.token.start + 1) | 0x20) == u'n');
    // "The Honda broke down": a car goes by its maker's name after "the" too.
    if (!indefinite && !possessives.contains(before.key) && !(before.key == "the" && carMakers.contains(words[first].key)))
      return false;
    if (last + 1 >= words.size() || words[last].end != words[last].token.end ||
        sentenceBreakIn(text, words[last].token.end, words[last + 1].token.start) ||
        !joinsName(text, words[last], words[last + 1]))
      return true;
    const TextWord& next = words[last + 1];
    if (next.capitalised) return false;
    // A verb or a function word after the name: no noun it modifies.
    return in(next, kFunctionWord) || (next.key.ends_with('s') && !next.key.ends_with("ss")) || next.key.ends_with("ed") ||
           personVerbs.contains(next.key) || organizationVerbs.contains(next.key) || tradeVerbs.contains(next.key) ||
           next.key == "broke" || next.key == "got" || next.key == "ran" || next.key == "isn't" || next.key == "can't";
  };
  // A well-known firm whose one-word name is also a given name, opening a sentence before a noun, is the brand of
  // what it makes: "Disney films were my childhood", "Zara jumpers are", not "Zara refunded my order".
  auto brandBeforeNoun = [&](std::size_t first, std::size_t last) {
    if (first != last || !startsSentence(first) || !givenName(words[first]) || last + 1 >= words.size() ||
        words[last].end != words[last].token.end || !joinsName(text, words[last], words[last + 1]))
      return false;
    const TextWord& next = words[last + 1];
    if (next.capitalised || next.key.empty() || in(next, kFunctionWord) || next.key.ends_with("ed") ||
        organizationVerbs.contains(next.key) || businessVerbs.contains(next.key) || tradeVerbs.contains(next.key) ||
        personVerbs.contains(next.key))
      return false;
    // A word in "s" is a plural noun before a plural verb ("Nike trainers are"), else a verb ("Nike makes").
    return !next.key.ends_with('s') || (last + 2 < words.size() && pluralVerbs.contains(words[last + 2].key) &&
                                        joinsName(text, next, words[last + 2]));
  };
  // A platform's name standing for its app: after "on" ("posted it on Instagram") or before how the app works
  // ("Netflix is down", "Spotify keeps crashing", "Instagram won't load").
  auto appInUse = [&](std::size_t first, std::size_t last) {
    if (first != last || !platforms.contains(words[first].key) || words[last].end != words[last].token.end)
      return false;
    if (first > 0 && words[first - 1].key == "on" && !words[first - 1].capitalised &&
        words[first].token.start - words[first - 1].token.end == 1)
      return true;
    if (last + 1 >= words.size() || !joinsName(text, words[last], words[last + 1])) return false;
    const TextWord& next = words[last + 1];
    if (appFailures.contains(next.key)) return true;
    return (next.key == "is" || next.key == "was" || next.key.ends_with("n't")) && last + 2 < words.size() &&
           appStates.contains(words[last + 2].key) && joinsName(text, next, words[last + 2]);
  };
  // Word `k`, a capitalised word opening a sentence, leads to someone's or somewhere's name after it: "Maybe
  // Chloe", "Poor Anna", "Apparently Tom", "Ask Kelvin", "Leaving Lisbon".
  auto opensOnName = [&](std::size_t k) {
    const std::string& key = words[k].key;
    return nameOpeners.contains(key) || key.ends_with("ly") || key.ends_with("ing") || personLeads.contains(key) ||
           greetings.contains(key) || personVerbLeads.contains(key) || oneWordPersonLeads.contains(key);
  };
  // A single capital and its full stop: "T. S. Eliot".
  auto initial = [&](std::size_t i) {
    return words[i].token.end - words[i].token.start == 1 && words[i].capitalised &&
           words[i].token.end < text.length() && text.charAt(words[i].token.end) == u'.';
  };
  auto blank = [&](int32_t k) { return text.charAt(k) == u' ' || text.charAt(k) == u'\t'; };
  // Word `i` starts a line that signs a message: after a line ending in "Thanks," or "Best regards,", or
  // after a dash at the start of its line ("— Kit").
  auto signedAfter = [&](std::size_t i) {
    int32_t k = words[i].token.start - 1;
    while (k >= 0 && blank(k)) --k;
    if (k >= 0 && (text.charAt(k) == u'\u2014' || text.charAt(k) == u'\u2013' || text.charAt(k) == u'-' ||
                   text.charAt(k) == u'~')) {
      --k;
      while (k >= 0 && blank(k)) --k;
      return k < 0 || text.charAt(k) == u'\n';
    }
    if (k < 0 || text.charAt(k) != u'\n') return false;
    while (k >= 0 && (blank(k) || text.charAt(k) == u'\n' || text.charAt(k) == u'\r')) --k;
    if (k >= 0 && (text.charAt(k) == u',' || text.charAt(k) == u'!' || text.charAt(k) == u'.')) --k;
    return i > 0 && words[i - 1].token.end == k + 1 && signOffs.contains(words[i - 1].key);
  };
  // The name ending with word `last` ends its line (or a comma follows it: "Julia Novak, Head of Sales").
  auto endsLine = [&](std::size_t last) {
    int32_t k = words[last].token.end;
    while (k < text.length() && blank(k)) ++k;
    return k == text.length() || text.charAt(k) == u'\n' || text.charAt(k) == u'\r' || text.charAt(k) == u',';
  };
  auto signature = [&](std::size_t first, std::size_t last) { return signedAfter(first) && endsLine(last); };
  // Words `k - 1` and `k` stand in one organisation's name across a possessive: "St Mary's Hospital", "Guy's
  // and St Thomas' Hospital".
  auto possessiveJoin = [&](std::size_t k) {
    const TextWord& left = words[k - 1];
    const TextWord& right = words[k];
    if (!right.capitalised || !in(right, kOrganizationWord)) return false;
    const int32_t gap = right.token.start - left.token.end;
    if (left.end != left.token.end) return gap == 1 && text.charAt(left.token.end) == u' ';
    return gap == 2 && (text.charAt(left.token.end) == u'\'' || text.charAt(left.token.end) == u'\u2019') &&
           text.charAt(left.token.end + 1) == u' ';
  };
  // A capitalised organisation word among the next few joined capitalised words from `k`.
  auto organizationWordAhead = [&](std::size_t k) {
    for (std::size_t n = k; n < words.size() && n < k + 4 && words[n].capitalised; ++n) {
      if (in(words[n], kOrganizationWord)) return true;
      if (n + 1 < words.size() && !joinsName(text, words[n], words[n + 1])) break;
    }
    return false;
  };

  // An article or a possessive right before word `i`: "the Lincoln template", "our Accounts Department".
  auto determinedBefore = [&](std::size_t i) {
    if (i == 0 || words[i].token.start - words[i - 1].token.end != 1) return false;
    const TextWord& before = words[i - 1];
    // One-letter words have no key: "a" is told by its letter.
    return possessives.contains(before.key) || determiners.contains(before.key) ||
           (before.token.end - before.token.start == 1 && (text.charAt(before.token.start) | 0x20) == u'a');
  };
  // The run of words [first, last] is a small firm named with its trade ("Northgate Plumbing"): a word of it
  // is no common word, a verb or a possessive after it tells what it did or owns, or it stands inside a
  // sentence without an article ("a quote from Kestrel Removals").
  auto tradeFirm = [&](std::size_t first, std::size_t last) {
    if (last == first || !(tradeHeads.contains(words[last].key) || firmTrades.contains(words[last].key))) return false;
    if (verbAfter(last, tradeVerbs) || words[last].end != words[last].token.end) return true;
    for (std::size_t k = first; k < last; ++k)
      if (!common(words[k])) return true;
    return !startsSentence(first) && !determinedBefore(first);
  };
  // Word `first` starts a name right after words that make it where someone works, studies or shops: "works
  // at Brightwell", "a job at Novexa", "bank with Zorbly", "ordered from Plumio".
  auto workplaceAt = [&](std::size_t first) {
    if (first < 2) return false;
    const std::string& preposition = words[first - 1].key;
    const std::string& lead = words[first - 2].key;
    if (!(preposition == "at" && workWords.contains(lead)) &&
        !((preposition == "at" || preposition == "with" || preposition == "from") && dealingWords.contains(lead)))
      return false;
    return !sentenceBreakIn(text, words[first - 2].token.end, words[first].token.start) &&
           words[first].token.start - words[first - 1].token.end == 1;
  };
  // The word before word `first` makes a given name that is also a place someone spoken to or asked about:
  // "Tell Sydney", "Hi Georgia", "Did Florence get the parcel?" (but "Is Florence nice?").
  auto addressedBefore = [&](std::size_t first) {
    if (first == 0 || sentenceBreakIn(text, words[first - 1].token.end, words[first].token.start) ||
        words[first].token.start - words[first - 1].token.end > 2)
      return false;
    const std::string& before = words[first - 1].key;
    return personVerbLeads.contains(before) || greetings.contains(before) ||
           (questionAuxiliaries.contains(before) && startsSentence(first - 1));
  };
  // An animal's or a storm's name: "my cat Luna", "the puppy, Bella,", "Hurricane Milton".
  auto animalOrStorm = [&](std::size_t first) {
    if (stormWords.contains(words[first].key)) return true;
    if (first == 0) return false;
    const TextWord& before = words[first - 1];
    if (stormWords.contains(before.key) && before.capitalised && joinsName(text, before, words[first])) return true;
    if (!animalWords.contains(before.key) || sentenceBreakIn(text, before.token.end, words[first].token.start))
      return false;
    const int32_t gap = words[first].token.start - before.token.end;
    return gap == 1 || (gap == 2 && text.charAt(before.token.end) == u',');
  };

  // Word `k` is a word of a trade that is no name alone ("Service", "Marketing", "Security") and goes on a run
  // without a given name or a place: "Kelso Pine Marketing", "Fenwick Digital Marketing", not "Marcus Finance".
  auto tradeWordEnding = [&](const std::vector<std::pair<std::size_t, std::size_t>>& units, std::size_t k) {
    const TextWord& w = words[k];
    if (!w.capitalised || w.allCapitals || !in(w, kNonName) || !firmTrades.contains(w.key)) return false;
    for (const auto& [from, to] : units)
      for (std::size_t n = from; n < to; ++n)
        if (known[n] != Known::none || givenName(words[n]) || in(words[n], kPlace) || in(words[n], kNonName)) return false;
    return true;
  };
  // The run of words [first, last] is a compound of common words with a firm's word inside it, not a firm's name:
  // "Bench Press Technique", "Hospital Car Park", "Book Club Night" (but "Energy Saving Trust", "Kingsway Dental
  // Practice"). A firm's name ends in its firm's word or its trade.
  auto compoundNoun = [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first; k <= last; ++k) {
      if (!words[k].capitalised || unitEnd[k] || !common(words[k]) || givenName(words[k]) || in(words[k], kPlace))
        return false;
      if (k > first && !joinsName(text, words[k - 1], words[k])) return false;
    }
    const TextWord& end = words[last];
    const bool firmEnding = in(end, kOrganizationWord) || tradeHeads.contains(end.key) || firmTrades.contains(end.key);
    if (!firmEnding) return end.end == end.token.end;
    // "Book Club Night": a word that is no name alone goes on the compound.
    return last + 1 < words.size() && words[last + 1].capitalised && in(words[last + 1], kNonName) &&
           !in(words[last + 1], kFunctionWord) && joinsName(text, end, words[last + 1]);
  };
  // Names joined by "&" before a word that is no given name are a firm's: "Marks & Spencer", "Procter &
  // Gamble", "Ernst & Young", not "Tom & Anna".
  auto ampersandBeforeFamilyName = [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first + 1; k <= last; ++k) {
      if (!words[k].capitalised || givenName(words[k]) || in(words[k], kFunctionWord)) continue;
      for (int32_t at = words[k - 1].token.end; at < words[k].token.start; ++at)
        if (text.charAt(at) == u'&') return true;
    }
    return false;
  };

  // Sentences by number, to tell whether an unknown abbreviation stands beside a person's or a place's name.
  std::vector<uint32_t> sentenceOf(words.size(), 0);
  for (std::size_t k = 1; k < words.size(); ++k)
    sentenceOf[k] = sentenceOf[k - 1] + (sentenceBreakIn(text, words[k - 1].token.end, words[k].token.start) ? 1 : 0);
  std::vector<bool> namesSomeone(words.empty() ? 0 : sentenceOf.back() + 1, false);
  std::vector<std::size_t> abbreviations;  // unknown runs of capitals ("SEB"), judged by their sentence at the end

  std::vector<EntityMatch> matches;
  auto add = [&](PIIKind kind, std::size_t first, int32_t start, int32_t end) {
    if (kind != PIIKind::organization) namesSomeone[sentenceOf[first]] = true;
    matches.push_back(EntityMatch{kind, Text::Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)}});
  };
  std::vector<bool> lowerCaseName(words.size(), false);
  std::size_t i = 0;
  while (i < words.size()) {
    if (!nameLike(i)) {
      // "call john tomorrow", "lunch with tom and emma": a lower-case given name that is no common word, right
      // after a word that introduces a person.
      const TextWord& w = words[i];
      // After a verb that takes a person ("call", "text") a given name that is also a word still counts.
      if (!w.capitalised && !w.key.empty() && i > 0 &&
          (words[i - 1].key == "and" ? i >= 2 && lowerCaseName[i - 2] : personLeadBefore(i)) &&
          !sentenceBreakIn(text, words[i - 1].token.end, w.token.start) && givenName(w) &&
          (personVerbLeads.contains(words[i - 1].key) || !common(w))) {
        lowerCaseName[i] = true;
        // "call sarah jones": a lower-case family name that is no common word goes with it.
        std::size_t last = i;
        if (i + 1 < words.size() && !words[i + 1].capitalised && !words[i + 1].key.empty() &&
            in(words[i + 1], kSurname) && !common(words[i + 1]) && joinsName(text, w, words[i + 1]))
          last = i + 1;
        add(PIIKind::personName, i, w.token.start, words[last].end);
        i = last + 1;
        continue;
      }
      if (w.allCapitals && w.end - w.token.start >= 3 && w.end - w.token.start <= 6 && !in(w, kAcronym) &&
          !common(w)) {
        bool letters = true;
        for (int32_t k = w.token.start; k < w.end && letters; ++k) letters = u_isalpha(text.charAt(k));
        if (letters && organizationSubject(i, i)) add(PIIKind::organization, i, w.token.start, w.end);
        else if (letters) abbreviations.push_back(i);
      }
      ++i;
      continue;
    }
    // Gather the run as units: a known place or organisation counts as one unit.
    std::vector<std::pair<std::size_t, std::size_t>> units;  // [first word, end word)
    std::size_t j = i;
    int32_t formEnd = 0;  // where a legal form after the run ends ("Vitale S.p.A.")
    bool sawOrganizationWord = false, inComplement = false;
    while (true) {
      const std::size_t end = unitEnd[j] ? unitEnd[j] : j + 1;
      units.emplace_back(j, end);
      for (std::size_t k = j; k < end; ++k)
        sawOrganizationWord = sawOrganizationWord || (words[k].capitalised && in(words[k], kOrganizationWord));
      if (words[end - 1].end == words[end - 1].token.end)
        if ((formEnd = legalFormAt(text, words[end - 1].token.end))) {
          // "Hargreaves & Sons Ltd": one form may follow another.
          while (const int32_t further = legalFormAt(text, formEnd)) formEnd = further;
          break;
        }
      if (end >= words.size()) break;
      if (!joinsName(text, words[end - 1], words[end])) {
        if (possessiveJoin(end)) {
          j = end;
          continue;
        }
        break;
      }
      if (nameLike(end) || tradeWordEnding(units, end)) {
        j = end;
        continue;
      }
      // "Transport for Wales", "Department for Work and Pensions", "Food and Drug Administration": "for" and
      // "and" inside an organisation's name, after its organisation word or before it.
      // The word after them may be a capitalised function word: "Department for Work and Pensions".
      if ((words[end].key == "for" || words[end].key == "and") && !words[end].capitalised && end + 1 < words.size() &&
          joinsName(text, words[end], words[end + 1]) &&
          (nameLike(end + 1) || (sawOrganizationWord && words[end + 1].capitalised && !words[end + 1].allCapitals &&
                                 !in(words[end + 1], kHonorific))) &&
          ((sawOrganizationWord && (words[end].key == "for" || inComplement)) || organizationWordAhead(end + 1))) {
        inComplement = inComplement || sawOrganizationWord;
        j = end + 1;
        continue;
      }
      // "Museum of the Moving Image", "Royal Society for the Protection of Birds": "of the" and "for the" inside
      // an organisation's name after its organisation word.
      if (sawOrganizationWord && (words[end].key == "of" || words[end].key == "for") && !words[end].capitalised &&
          end + 2 < words.size() && words[end + 1].key == "the" && joinsName(text, words[end], words[end + 1]) &&
          joinsName(text, words[end + 1], words[end + 2]) && words[end + 2].capitalised &&
          !in(words[end + 2], kHonorific) && !in(words[end + 2], kFunctionWord)) {
        inComplement = true;
        j = end + 2;
        continue;
      }
      // Particles inside a name, followed by a capitalised word: any such word after "of" ("Institute of
      // Technology"), a name after the others when the run starts with a given name or the word after them is
      // a known name ("Pieter van der Berg", "Maria de Sousa", but not "Will Brandt den Vertrag").
      std::size_t after = end;
      while (after < words.size() && after < end + 3 && !words[after].capitalised &&
             in(words[after], kParticle) && after + 1 < words.size() &&
             joinsName(text, words[after], words[after + 1]))
        ++after;
      // Articles among the particles ("de", "den", "la") join only before a known name, after another particle
      // or, for the Romance ones, between a given name and a word that is no common one: "Luis de León",
      // "Anne-Marie de la Cruz", "Simone de Beauvoir", not "Brandt den Vertrag".
      const bool nameParticles = after > end + 1 || nameOnlyParticles.contains(words[end].key) ||
                                 (romanceParticles.contains(words[end].key) && after < words.size() &&
                                  !common(words[after]));
      if (after > end && after < words.size() && nameLike(after) &&
          ((after == end + 1 && words[end].key == "of") || knownName(words[after]) ||
           (nameParticles && givenName(words[units.front().first])))) {
        inComplement = inComplement || (sawOrganizationWord && words[end].key == "of");
        j = after;
        continue;
      }
      break;
    }
    const std::size_t runEnd = units.back().second;

    i = runEnd;
    if (formEnd) {
      while (i < words.size() && words[i].token.start < formEnd) ++i;
      add(PIIKind::organization, units.front().first, words[units.front().first].token.start, formEnd);
      continue;
    }
    bool hasOrganizationWord = tradeFirm(units.front().first, runEnd - 1);
    for (std::size_t k = units.front().first; k < runEnd; ++k)
      if (words[k].capitalised && in(words[k], kOrganizationWord)) hasOrganizationWord = true;
    // A capitalised word that merely starts a sentence is judged by what follows. A known given name or place
    // stays unless it is also a common word standing alone ("Grace periods", "Nice work"); an unknown word
    // stays only before a family name ("Bartholomew Quinn") or a verb that tells of a person ("Femi asked"); a
    // family name alone is too often a common word ("Park", "Young").
    const std::size_t lead = units.front().first;
    const std::size_t runLast = runEnd - 1;
    std::size_t droppedOpener = words.size();  // the common word that merely opened the sentence, if dropped
    bool runUncommon = true;
    for (std::size_t k = lead; k < runEnd; ++k)
      if (words[k].capitalised && common(words[k]) && !knownName(words[k])) runUncommon = false;
    if (startsSentence(lead) && units.front().second == lead + 1 && !hasOrganizationWord) {
      // A given name that is also a common word counts before a family name: "Yaw Boateng", "Clément Roux".
      const bool knownLead = givenName(words[lead]) || unitEnd[lead] ||
                             (units.size() == 2 && commonGivenNames_.contains(words[lead].key) &&
                              in(words[runLast], kSurname));
      const bool keep =
          (initial(lead) && units.size() > 1) || signature(lead, runLast) ||
          organizationSubject(lead, runLast) || organizationArm(units) ||
          (known[lead] == Known::organization && words[lead].allCapitals) ||
          (knownLead ? !common(words[lead]) || units.size() > 1 || personVerbAfter(lead)
                     : !common(words[lead]) &&
                           ((units.size() > 1 &&
                             (in(words[runLast], kSurname) || in(words[lead], kSurname))) ||
                            (runUncommon && known[lead] == Known::none && personVerbAfter(runLast))));
      if (!keep) {
        units.erase(units.begin());
        droppedOpener = lead;
      }
    }
    if (units.empty()) continue;

    // "of" joins the words of an organisation's name only: "Anna Berg of Acme" is a person and more, and
    // each side is judged on its own (in one pass over the run, so a long chain costs no more than its words).
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> segments(1);
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (u > 0 && !hasOrganizationWord && units[u].first > units[u - 1].second &&
          words[units[u - 1].second].key == "of")
        segments.emplace_back();
      segments.back().push_back(units[u]);
    }
    for (const auto& segment : segments) {
      const std::size_t first = segment.front().first, last = segment.back().second - 1;
      // A place name right after a capitalised common word is part of a title ("Project Phoenix").
      const bool inTitle = first > 0 && words[first - 1].capitalised && !nameLike(first - 1) &&
                           !in(words[first - 1], kFunctionWord) && !in(words[first - 1], kHonorific) &&
                           joinsName(text, words[first - 1], words[first]);
      bool allUncommon = true;
      for (std::size_t k = first; k <= last; ++k)
        if (words[k].capitalised && common(words[k]) && !knownName(words[k])) allUncommon = false;
      const bool oneKnownUnit = segment.size() == 1 && unitEnd[first] == last + 1;
      // A capitalised function word inside a sentence right before the run makes it part of a longer name
      // this language cannot judge ("hat Will Brandt" read as English); another language's pass may.
      const bool afterCapitalisedFunctionWord = first > 0 && words[first - 1].capitalised &&
                                                in(words[first - 1], kFunctionWord) && !startsSentence(first - 1) &&
                                                joinsName(text, words[first - 1], words[first]);
      std::optional<PIIKind> kind;
      bool onlyCommonBeforeUnit = unitHeads.contains(words[last].key) && !allUncommon;
      for (std::size_t k = first; k < last && onlyCommonBeforeUnit; ++k)
        if (words[k].capitalised && !common(words[k])) onlyCommonBeforeUnit = false;
      // "the Accounts Department" is a unit of some organisation; without an article or a possessive before
      // it the run is a name: "Riverside Medical Centre moved my appointment", "at Riverside Medical Centre".
      const bool determined = !startsSentence(first) && determinedBefore(first);
      if (hasOrganizationWord && last > first && onlyCommonBeforeUnit && determined) continue;
      // A title before one word that is a common word and no family name, or a place, makes a character or a
      // body, not a person: "Captain Hook", "Captain America", "General Assembly" (but "Dr Brown").
      const bool titledThing = first == last && afterTitle(first) && !in(words[first], kSurname) &&
                               (common(words[first]) || unitEnd[first]);
      if (hasOrganizationWord && last > first) kind = compoundNoun(first, last) ? std::nullopt : std::optional(PIIKind::organization);
      else if (titledThing) kind = std::nullopt;
      else if (organizationSubject(first, last) && !appInUse(first, last)) kind = PIIKind::organization;
      else if (organizationArm(segment)) kind = PIIKind::organization;
      else if (oneKnownUnit && known[first] == Known::organization)
        kind = productAfter(last) || boughtThing(first, last) || brandBeforeNoun(first, last) || appInUse(first, last)
                   ? std::nullopt
                   : std::optional(PIIKind::organization);
      else if (signature(first, last)) kind = PIIKind::personName;
      else if (first == last && commonWordOrganizations_.contains(words[first].key) && first > 0 &&
               !words[first - 1].capitalised && organizationLeads.contains(words[first - 1].key) &&
               joinsName(text, words[first - 1], words[first]))
        kind = PIIKind::organization;
      else if (ampersandBeforeFamilyName(first, last)) kind = PIIKind::organization;
      // "a call from Marrowby Capital"
      else if (coinedFirm(first, last) && first > 0 && organizationLeads.contains(words[first - 1].key) &&
               joinsName(text, words[first - 1], words[first]))
        kind = PIIKind::organization;
      else if (oneKnownUnit && givenName(words[first]) && (personVerbAfter(last) || addressedBefore(first)))
        kind = PIIKind::personName;
      else if (oneKnownUnit) kind = inTitle ? std::nullopt : std::optional(PIIKind::placeName);
      else if (last > first && placeHeads.contains(words[last].key)) kind = PIIKind::placeName;
      else if (afterTitle(first) || givenName(words[first]) || in(words[last], kSurname) ||
               (last > first && initial(first) && !common(words[last])))
        kind = PIIKind::personName;
      else if (allUncommon && (last > first || !unitEnd[first]) &&
               ((last > first && (in(words[first], kSurname) || personLeadBefore(first))) ||
                (personLeadBefore(first) && oneWordPersonLeads.contains(words[first - 1].key)) ||
                personVerbAfter(last)))
        kind = PIIKind::personName;
      // Where someone works, studies or shops is a firm whatever its words ("works at Marlow Kent"), unless it
      // is a known place.
      if ((!kind || *kind == PIIKind::personName) && workplaceAt(first) && words[last].end == words[last].token.end &&
          !(oneKnownUnit && known[first] == Known::place))
        kind = PIIKind::organization;
      if (!kind || (*kind == PIIKind::personName && afterCapitalisedFunctionWord)) continue;
      // One name right after an article or a possessive names a thing ("a Cooper mini", "the Morgan
      // template"); after an animal or a storm, a pet or a storm.
      if (*kind == PIIKind::personName && ((first == last && determinedBefore(first)) || animalOrStorm(first)))
        continue;
      // A run of capitals alone is no one's name ("SAS lost my bag").
      if (*kind == PIIKind::personName && first == last && words[first].allCapitals) continue;
      if (*kind != PIIKind::organization) {
        std::string key;
        for (std::size_t k = first; k <= last; ++k) key += (k > first ? " " : "") + words[k].key;
        if (fiction_.contains(key) && !(oneKnownUnit && known[first] == Known::place)) continue;
      }
      if ((*kind == PIIKind::personName || *kind == PIIKind::placeName) && eponymAfter(last)) continue;
      // A lone name right after a capitalised common word that merely opened the sentence is part of a compound
      // with it ("Bloody Mary for brunch", "Chicken Kiev", "Big Ben"), unless that word leads to someone ("Poor
      // Anna", "Maybe Chloe knows") or a verb said of a person follows.
      if ((*kind == PIIKind::personName || *kind == PIIKind::placeName) && first == droppedOpener + 1 &&
          segment.size() == 1 && !opensOnName(droppedOpener) && !personVerbAfter(last))
        continue;
      // A lone name that more often names a thing ("Venus is bright", "Bordeaux goes well with beef") is someone
      // or somewhere only where the words around it say so.
      if (first == last && thingNames_.contains(words[first].key) &&
          ((*kind == PIIKind::personName && !personVerbAfter(last) && !addressedBefore(first) &&
            !(personLeadBefore(first) && oneWordPersonLeads.contains(words[first - 1].key)) &&
            !signature(first, last)) ||
           (*kind == PIIKind::placeName &&
            !(first > 0 && !words[first - 1].capitalised && placeLeads.contains(words[first - 1].key) &&
              joinsName(text, words[first - 1], words[first])))))
        continue;
      // One name after "in" or "near" is where something is, not who: "flats in Brooklyn", "a hotel in Victoria".
      if (*kind == PIIKind::personName && first == last && words[last].end == words[last].token.end && first > 0 &&
          !words[first - 1].capitalised && (words[first - 1].key == "in" || words[first - 1].key == "near") &&
          joinsName(text, words[first - 1], words[first]))
        kind = PIIKind::placeName;
      add(*kind, first, words[first].token.start, words[last].end);
    }
  }
  // An unknown run of three to six capitals names an organisation in a sentence that names a person or a
  // place: "Karin from SEB called", not "the SQL export failed".
  for (const std::size_t k : abbreviations)
    if (namesSomeone[sentenceOf[k]]) add(PIIKind::organization, k, words[k].token.start, words[k].end);
  std::sort(matches.begin(), matches.end(), [](const EntityMatch& a, const EntityMatch& b) {
    return a.range.location < b.range.location;
  });
  return matches;
}

}  // namespace sundrelane
