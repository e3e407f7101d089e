/*
 * Turns the inline Markdown of a message into styled text in which link addresses are written out
 * for the reader. `render` cleans the bytes, replaces HTML breaks and a few entities, runs
 * InlineParser over the result and lets flattenLinks put addresses behind their texts;
 * `renderWithPageLinks` then searches that output for double-bracketed page references, and
 * `pageName` reads back the addresses it makes. `parseInline` runs the parser alone and keeps
 * links as attributes. The parser works in two stages: a pass over the source builds a node list
 * with delimiter and bracket stacks, and flatten walks the finished tree into runs. Block syntax
 * such as headings or lists is not interpreted here. The parser views its source without copying
 * it, so the source string has to outlive the parse.
 */
#include "Records/SafeMarkdown.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::SafeMarkdown {
namespace {

// Shorthand for the "not found" result, used for the search helpers below as well as for the
// string functions.
constexpr std::size_t npos = std::string_view::npos;

// ---- Characters ----

bool isASCIIPunctuation(char c) noexcept {
  // The four ranges hold 15, 7, 6 and 4 characters, together the 32 ASCII punctuation characters.
  // The same set decides which characters a backslash can escape and which ASCII characters count
  // as punctuation beside a delimiter run. Plain comparisons keep the answer independent of the
  // locale and well defined for negative `char` values, which the bytes of non-ASCII text may
  // have.
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// A byte of a multi-byte UTF-8 sequence lies outside both ranges, whether `char` is signed or not,
// so accented letters do not count as letters in schemes, tag names or entity names.
bool isASCIILetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isASCIIAlphanumeric(char c) noexcept { return isASCIILetter(c) || isASCIIDigit(c); }

// Gives 0 to 15, or -1 for anything else, so callers test for a hexadecimal digit with `>= 0`
// before they use the value. Both cases of the letters are read: 'b' and 'B' give 11.
int hexValue(char c) noexcept {
  if (isASCIIDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// White space and punctuation as the delimiter-run rules see them: space separators, tab, line feed, form
// feed and carriage return; punctuation and symbols of every script.
bool isDelimiterWhitespace(char32_t c) noexcept {
  // The ordinary space has no comparison of its own because it belongs to the space separator
  // category, as do the no-break space U+00A0 and the ideographic space U+3000. The control
  // characters are listed because their category is a different one.
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' ||
         u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isDelimiterPunctuation(char32_t c) noexcept {
  // ASCII is answered without asking ICU, and the cast to `char` is lossless below 0x80.
  if (c < 0x80) return isASCIIPunctuation(static_cast<char>(c));
  // U_MASK turns the character's one category into a bit, so a single AND tests it against the
  // punctuation and symbol groups at once. The euro sign, a currency symbol, therefore counts,
  // while a letter such as U+00E9 does not.
  return (U_MASK(u_charType(static_cast<UChar32>(c))) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

// The scalar that ends right before `offset` of well-formed UTF-8; a line feed at the start, since the
// start of the text counts as white space.
char32_t scalarBefore(std::string_view text, std::size_t offset) noexcept {
  if (offset == 0) return U'\n';
  // Steps back over continuation bytes (10xxxxxx) to the lead byte, at most three of them, as a
  // UTF-8 sequence has at most four bytes. For U+00E9 followed by "*", the offset is 2: byte 1 is
  // 0xA9, a continuation, so start becomes 0, where 0xC3 begins the character.
  std::size_t start = offset - 1;
  while (start > 0 && offset - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  // nextScalar moves the offset it is given; here that is the local `start`, so nothing outside is
  // disturbed.
  return Text::nextScalar(text, start);
}

// The scalar that starts at `offset`; a line feed at the end.
char32_t scalarAt(std::string_view text, std::size_t offset) noexcept {
  // The end of the text behaves like the start: a run there counts as followed by white space, so
  // it can close but not open.
  if (offset >= text.size()) return U'\n';
  // `offset` is a copy, so the advance made by nextScalar does not reach the caller's position.
  return Text::nextScalar(text, offset);
}

// ---- Entities ----

struct NamedEntity {
  std::string_view name;   // without "&" and ";"
  std::string_view value;  // UTF-8
};

// HTML's named character references (the WHATWG list) that end with a semicolon, the only ones Markdown
// reads, sorted by name.
constexpr NamedEntity kNamedEntities[] = {
    {"AElig", "\u00C6"}, {"AMP", "&"}, {"Aacute", "\u00C1"}, {"Abreve", "\u0102"}, {"Acirc", "\u00C2"},
    {"Acy", "\u0410"}, {"Afr", "\U0001D504"}, {"Agrave", "\u00C0"}, {"Alpha", "\u0391"}, {"Amacr", "\u0100"},
    {"And", "\u2A53"}, {"Aogon", "\u0104"}, {"Aopf", "\U0001D538"}, {"ApplyFunction", "\u2061"},
    {"Aring", "\u00C5"}, {"Ascr", "\U0001D49C"}, {"Assign", "\u2254"}, {"Atilde", "\u00C3"}, {"Auml", "\u00C4"},
    {"Backslash", "\u2216"}, {"Barv", "\u2AE7"}, {"Barwed", "\u2306"}, {"Bcy", "\u0411"}, {"Because", "\u2235"},
    {"Bernoullis", "\u212C"}, {"Beta", "\u0392"}, {"Bfr", "\U0001D505"}, {"Bopf", "\U0001D539"},
    {"Breve", "\u02D8"}, {"Bscr", "\u212C"}, {"Bumpeq", "\u224E"}, {"CHcy", "\u0427"}, {"COPY", "\u00A9"},
    {"Cacute", "\u0106"}, {"Cap", "\u22D2"}, {"CapitalDifferentialD", "\u2145"}, {"Cayleys", "\u212D"},
    {"Ccaron", "\u010C"}, {"Ccedil", "\u00C7"}, {"Ccirc", "\u0108"}, {"Cconint", "\u2230"}, {"Cdot", "\u010A"},
    {"Cedilla", "\u00B8"}, {"CenterDot", "\u00B7"}, {"Cfr", "\u212D"}, {"Chi", "\u03A7"}, {"CircleDot", "\u2299"},
    {"CircleMinus", "\u2296"}, {"CirclePlus", "\u2295"}, {"CircleTimes", "\u2297"},
    {"ClockwiseContourIntegral", "\u2232"}, {"CloseCurlyDoubleQuote", "\u201D"}, {"CloseCurlyQuote", "\u2019"},
    {"Colon", "\u2237"}, {"Colone", "\u2A74"}, {"Congruent", "\u2261"}, {"Conint", "\u222F"},
    {"ContourIntegral", "\u222E"}, {"Copf", "\u2102"}, {"Coproduct", "\u2210"},
    {"CounterClockwiseContourIntegral", "\u2233"}, {"Cross", "\u2A2F"}, {"Cscr", "\U0001D49E"}, {"Cup", "\u22D3"},
    {"CupCap", "\u224D"}, {"DD", "\u2145"}, {"DDotrahd", "\u2911"}, {"DJcy", "\u0402"}, {"DScy", "\u0405"},
    {"DZcy", "\u040F"}, {"Dagger", "\u2021"}, {"Darr", "\u21A1"}, {"Dashv", "\u2AE4"}, {"Dcaron", "\u010E"},
    {"Dcy", "\u0414"}, {"Del", "\u2207"}, {"Delta", "\u0394"}, {"Dfr", "\U0001D507"},
    {"DiacriticalAcute", "\u00B4"}, {"DiacriticalDot", "\u02D9"}, {"DiacriticalDoubleAcute", "\u02DD"},
    {"DiacriticalGrave", "`"}, {"DiacriticalTilde", "\u02DC"}, {"Diamond", "\u22C4"}, {"DifferentialD", "\u2146"},
    {"Dopf", "\U0001D53B"}, {"Dot", "\u00A8"}, {"DotDot", "\u20DC"}, {"DotEqual", "\u2250"},
    {"DoubleContourIntegral", "\u222F"}, {"DoubleDot", "\u00A8"}, {"DoubleDownArrow", "\u21D3"},
    {"DoubleLeftArrow", "\u21D0"}, {"DoubleLeftRightArrow", "\u21D4"}, {"DoubleLeftTee", "\u2AE4"},
    {"DoubleLongLeftArrow", "\u27F8"}, {"DoubleLongLeftRightArrow", "\u27FA"}, {"DoubleLongRightArrow", "\u27F9"},
    {"DoubleRightArrow", "\u21D2"}, {"DoubleRightTee", "\u22A8"}, {"DoubleUpArrow", "\u21D1"},
    {"DoubleUpDownArrow", "\u21D5"}, {"DoubleVerticalBar", "\u2225"}, {"DownArrow", "\u2193"},
    {"DownArrowBar", "\u2913"}, {"DownArrowUpArrow", "\u21F5"}, {"DownBreve", "\u0311"},
    {"DownLeftRightVector", "\u2950"}, {"DownLeftTeeVector", "\u295E"}, {"DownLeftVector", "\u21BD"},
    {"DownLeftVectorBar", "\u2956"}, {"DownRightTeeVector", "\u295F"}, {"DownRightVector", "\u21C1"},
    {"DownRightVectorBar", "\u2957"}, {"DownTee", "\u22A4"}, {"DownTeeArrow", "\u21A7"}, {"Downarrow", "\u21D3"},
    {"Dscr", "\U0001D49F"}, {"Dstrok", "\u0110"}, {"ENG", "\u014A"}, {"ETH", "\u00D0"}, {"Eacute", "\u00C9"},
    {"Ecaron", "\u011A"}, {"Ecirc", "\u00CA"}, {"Ecy", "\u042D"}, {"Edot", "\u0116"}, {"Efr", "\U0001D508"},
    {"Egrave", "\u00C8"}, {"Element", "\u2208"}, {"Emacr", "\u0112"}, {"EmptySmallSquare", "\u25FB"},
    {"EmptyVerySmallSquare", "\u25AB"}, {"Eogon", "\u0118"}, {"Eopf", "\U0001D53C"}, {"Epsilon", "\u0395"},
    {"Equal", "\u2A75"}, {"EqualTilde", "\u2242"}, {"Equilibrium", "\u21CC"}, {"Escr", "\u2130"},
    {"Esim", "\u2A73"}, {"Eta", "\u0397"}, {"Euml", "\u00CB"}, {"Exists", "\u2203"}, {"ExponentialE", "\u2147"},
    {"Fcy", "\u0424"}, {"Ffr", "\U0001D509"}, {"FilledSmallSquare", "\u25FC"},
    {"FilledVerySmallSquare", "\u25AA"}, {"Fopf", "\U0001D53D"}, {"ForAll", "\u2200"}, {"Fouriertrf", "\u2131"},
    {"Fscr", "\u2131"}, {"GJcy", "\u0403"}, {"GT", ">"}, {"Gamma", "\u0393"}, {"Gammad", "\u03DC"},
    {"Gbreve", "\u011E"}, {"Gcedil", "\u0122"}, {"Gcirc", "\u011C"}, {"Gcy", "\u0413"}, {"Gdot", "\u0120"},
    {"Gfr", "\U0001D50A"}, {"Gg", "\u22D9"}, {"Gopf", "\U0001D53E"}, {"GreaterEqual", "\u2265"},
    {"GreaterEqualLess", "\u22DB"}, {"GreaterFullEqual", "\u2267"}, {"GreaterGreater", "\u2AA2"},
    {"GreaterLess", "\u2277"}, {"GreaterSlantEqual", "\u2A7E"}, {"GreaterTilde", "\u2273"},
    {"Gscr", "\U0001D4A2"}, {"Gt", "\u226B"}, {"HARDcy", "\u042A"}, {"Hacek", "\u02C7"}, {"Hat", "^"},
    {"Hcirc", "\u0124"}, {"Hfr", "\u210C"}, {"HilbertSpace", "\u210B"}, {"Hopf", "\u210D"},
    {"HorizontalLine", "\u2500"}, {"Hscr", "\u210B"}, {"Hstrok", "\u0126"}, {"HumpDownHump", "\u224E"},
    {"HumpEqual", "\u224F"}, {"IEcy", "\u0415"}, {"IJlig", "\u0132"}, {"IOcy", "\u0401"}, {"Iacute", "\u00CD"},
    {"Icirc", "\u00CE"}, {"Icy", "\u0418"}, {"Idot", "\u0130"}, {"Ifr", "\u2111"}, {"Igrave", "\u00CC"},
    {"Im", "\u2111"}, {"Imacr", "\u012A"}, {"ImaginaryI", "\u2148"}, {"Implies", "\u21D2"}, {"Int", "\u222C"},
    {"Integral", "\u222B"}, {"Intersection", "\u22C2"}, {"InvisibleComma", "\u2063"},
    {"InvisibleTimes", "\u2062"}, {"Iogon", "\u012E"}, {"Iopf", "\U0001D540"}, {"Iota", "\u0399"},
    {"Iscr", "\u2110"}, {"Itilde", "\u0128"}, {"Iukcy", "\u0406"}, {"Iuml", "\u00CF"}, {"Jcirc", "\u0134"},
    {"Jcy", "\u0419"}, {"Jfr", "\U0001D50D"}, {"Jopf", "\U0001D541"}, {"Jscr", "\U0001D4A5"},
    {"Jsercy", "\u0408"}, {"Jukcy", "\u0404"}, {"KHcy", "\u0425"}, {"KJcy", "\u040C"}, {"Kappa", "\u039A"},
    {"Kcedil", "\u0136"}, {"Kcy", "\u041A"}, {"Kfr", "\U0001D50E"}, {"Kopf", "\U0001D542"},
    {"Kscr", "\U0001D4A6"}, {"LJcy", "\u0409"}, {"LT", "<"}, {"Lacute", "\u0139"}, {"Lambda", "\u039B"},
    {"Lang", "\u27EA"}, {"Laplacetrf", "\u2112"}, {"Larr", "\u219E"}, {"Lcaron", "\u013D"}, {"Lcedil", "\u013B"},
    {"Lcy", "\u041B"}, {"LeftAngleBracket", "\u27E8"}, {"LeftArrow", "\u2190"}, {"LeftArrowBar", "\u21E4"},
    {"LeftArrowRightArrow", "\u21C6"}, {"LeftCeiling", "\u2308"}, {"LeftDoubleBracket", "\u27E6"},
    {"LeftDownTeeVector", "\u2961"}, {"LeftDownVector", "\u21C3"}, {"LeftDownVectorBar", "\u2959"},
    {"LeftFloor", "\u230A"}, {"LeftRightArrow", "\u2194"}, {"LeftRightVector", "\u294E"}, {"LeftTee", "\u22A3"},
    {"LeftTeeArrow", "\u21A4"}, {"LeftTeeVector", "\u295A"}, {"LeftTriangle", "\u22B2"},
    {"LeftTriangleBar", "\u29CF"}, {"LeftTriangleEqual", "\u22B4"}, {"LeftUpDownVector", "\u2951"},
    {"LeftUpTeeVector", "\u2960"}, {"LeftUpVector", "\u21BF"}, {"LeftUpVectorBar", "\u2958"},
    {"LeftVector", "\u21BC"}, {"LeftVectorBar", "\u2952"}, {"Leftarrow", "\u21D0"}, {"Leftrightarrow", "\u21D4"},
    {"LessEqualGreater", "\u22DA"}, {"LessFullEqual", "\u2266"}, {"LessGreater", "\u2276"},
    {"LessLess", "\u2AA1"}, {"LessSlantEqual", "\u2A7D"}, {"LessTilde", "\u2272"}, {"Lfr", "\U0001D50F"},
    {"Ll", "\u22D8"}, {"Lleftarrow", "\u21DA"}, {"Lmidot", "\u013F"}, {"LongLeftArrow", "\u27F5"},
    {"LongLeftRightArrow", "\u27F7"}, {"LongRightArrow", "\u27F6"}, {"Longleftarrow", "\u27F8"},
    {"Longleftrightarrow", "\u27FA"}, {"Longrightarrow", "\u27F9"}, {"Lopf", "\U0001D543"},
    {"LowerLeftArrow", "\u2199"}, {"LowerRightArrow", "\u2198"}, {"Lscr", "\u2112"}, {"Lsh", "\u21B0"},
    {"Lstrok", "\u0141"}, {"Lt", "\u226A"}, {"Map", "\u2905"}, {"Mcy", "\u041C"}, {"MediumSpace", "\u205F"},
    {"Mellintrf", "\u2133"}, {"Mfr", "\U0001D510"}, {"MinusPlus", "\u2213"}, {"Mopf", "\U0001D544"},
    {"Mscr", "\u2133"}, {"Mu", "\u039C"}, {"NJcy", "\u040A"}, {"Nacute", "\u0143"}, {"Ncaron", "\u0147"},
    {"Ncedil", "\u0145"}, {"Ncy", "\u041D"}, {"NegativeMediumSpace", "\u200B"}, {"NegativeThickSpace", "\u200B"},
    {"NegativeThinSpace", "\u200B"}, {"NegativeVeryThinSpace", "\u200B"}, {"NestedGreaterGreater", "\u226B"},
    {"NestedLessLess", "\u226A"}, {"NewLine", "\n"}, {"Nfr", "\U0001D511"}, {"NoBreak", "\u2060"},
    {"NonBreakingSpace", "\u00A0"}, {"Nopf", "\u2115"}, {"Not", "\u2AEC"}, {"NotCongruent", "\u2262"},
    {"NotCupCap", "\u226D"}, {"NotDoubleVerticalBar", "\u2226"}, {"NotElement", "\u2209"}, {"NotEqual", "\u2260"},
    {"NotEqualTilde", "\u2242\u0338"}, {"NotExists", "\u2204"}, {"NotGreater", "\u226F"},
    {"NotGreaterEqual", "\u2271"}, {"NotGreaterFullEqual", "\u2267\u0338"}, {"NotGreaterGreater", "\u226B\u0338"},
    {"NotGreaterLess", "\u2279"}, {"NotGreaterSlantEqual", "\u2A7E\u0338"}, {"NotGreaterTilde", "\u2275"},
    {"NotHumpDownHump", "\u224E\u0338"}, {"NotHumpEqual", "\u224F\u0338"}, {"NotLeftTriangle", "\u22EA"},
    {"NotLeftTriangleBar", "\u29CF\u0338"}, {"NotLeftTriangleEqual", "\u22EC"}, {"NotLess", "\u226E"},
    {"NotLessEqual", "\u2270"}, {"NotLessGreater", "\u2278"}, {"NotLessLess", "\u226A\u0338"},
    {"NotLessSlantEqual", "\u2A7D\u0338"}, {"NotLessTilde", "\u2274"},
    {"NotNestedGreaterGreater", "\u2AA2\u0338"}, {"NotNestedLessLess", "\u2AA1\u0338"}, {"NotPrecedes", "\u2280"},
    {"NotPrecedesEqual", "\u2AAF\u0338"}, {"NotPrecedesSlantEqual", "\u22E0"}, {"NotReverseElement", "\u220C"},
    {"NotRightTriangle", "\u22EB"}, {"NotRightTriangleBar", "\u29D0\u0338"}, {"NotRightTriangleEqual", "\u22ED"},
    {"NotSquareSubset", "\u228F\u0338"}, {"NotSquareSubsetEqual", "\u22E2"},
    {"NotSquareSuperset", "\u2290\u0338"}, {"NotSquareSupersetEqual", "\u22E3"}, {"NotSubset", "\u2282\u20D2"},
    {"NotSubsetEqual", "\u2288"}, {"NotSucceeds", "\u2281"}, {"NotSucceedsEqual", "\u2AB0\u0338"},
    {"NotSucceedsSlantEqual", "\u22E1"}, {"NotSucceedsTilde", "\u227F\u0338"}, {"NotSuperset", "\u2283\u20D2"},
    {"NotSupersetEqual", "\u2289"}, {"NotTilde", "\u2241"}, {"NotTildeEqual", "\u2244"},
    {"NotTildeFullEqual", "\u2247"}, {"NotTildeTilde", "\u2249"}, {"NotVerticalBar", "\u2224"},
    {"Nscr", "\U0001D4A9"}, {"Ntilde", "\u00D1"}, {"Nu", "\u039D"}, {"OElig", "\u0152"}, {"Oacute", "\u00D3"},
    {"Ocirc", "\u00D4"}, {"Ocy", "\u041E"}, {"Odblac", "\u0150"}, {"Ofr", "\U0001D512"}, {"Ograve", "\u00D2"},
    {"Omacr", "\u014C"}, {"Omega", "\u03A9"}, {"Omicron", "\u039F"}, {"Oopf", "\U0001D546"},
    {"OpenCurlyDoubleQuote", "\u201C"}, {"OpenCurlyQuote", "\u2018"}, {"Or", "\u2A54"}, {"Oscr", "\U0001D4AA"},
    {"Oslash", "\u00D8"}, {"Otilde", "\u00D5"}, {"Otimes", "\u2A37"}, {"Ouml", "\u00D6"}, {"OverBar", "\u203E"},
    {"OverBrace", "\u23DE"}, {"OverBracket", "\u23B4"}, {"OverParenthesis", "\u23DC"}, {"PartialD", "\u2202"},
    {"Pcy", "\u041F"}, {"Pfr", "\U0001D513"}, {"Phi", "\u03A6"}, {"Pi", "\u03A0"}, {"PlusMinus", "\u00B1"},
    {"Poincareplane", "\u210C"}, {"Popf", "\u2119"}, {"Pr", "\u2ABB"}, {"Precedes", "\u227A"},
    {"PrecedesEqual", "\u2AAF"}, {"PrecedesSlantEqual", "\u227C"}, {"PrecedesTilde", "\u227E"},
    {"Prime", "\u2033"}, {"Product", "\u220F"}, {"Proportion", "\u2237"}, {"Proportional", "\u221D"},
    {"Pscr", "\U0001D4AB"}, {"Psi", "\u03A8"}, {"QUOT", "\""}, {"Qfr", "\U0001D514"}, {"Qopf", "\u211A"},
    {"Qscr", "\U0001D4AC"}, {"RBarr", "\u2910"}, {"REG", "\u00AE"}, {"Racute", "\u0154"}, {"Rang", "\u27EB"},
    {"Rarr", "\u21A0"}, {"Rarrtl", "\u2916"}, {"Rcaron", "\u0158"}, {"Rcedil", "\u0156"}, {"Rcy", "\u0420"},
    {"Re", "\u211C"}, {"ReverseElement", "\u220B"}, {"ReverseEquilibrium", "\u21CB"},
    {"ReverseUpEquilibrium", "\u296F"}, {"Rfr", "\u211C"}, {"Rho", "\u03A1"}, {"RightAngleBracket", "\u27E9"},
    {"RightArrow", "\u2192"}, {"RightArrowBar", "\u21E5"}, {"RightArrowLeftArrow", "\u21C4"},
    {"RightCeiling", "\u2309"}, {"RightDoubleBracket", "\u27E7"}, {"RightDownTeeVector", "\u295D"},
    {"RightDownVector", "\u21C2"}, {"RightDownVectorBar", "\u2955"}, {"RightFloor", "\u230B"},
    {"RightTee", "\u22A2"}, {"RightTeeArrow", "\u21A6"}, {"RightTeeVector", "\u295B"},
    {"RightTriangle", "\u22B3"}, {"RightTriangleBar", "\u29D0"}, {"RightTriangleEqual", "\u22B5"},
    {"RightUpDownVector", "\u294F"}, {"RightUpTeeVector", "\u295C"}, {"RightUpVector", "\u21BE"},
    {"RightUpVectorBar", "\u2954"}, {"RightVector", "\u21C0"}, {"RightVectorBar", "\u2953"},
    {"Rightarrow", "\u21D2"}, {"Ropf", "\u211D"}, {"RoundImplies", "\u2970"}, {"Rrightarrow", "\u21DB"},
    {"Rscr", "\u211B"}, {"Rsh", "\u21B1"}, {"RuleDelayed", "\u29F4"}, {"SHCHcy", "\u0429"}, {"SHcy", "\u0428"},
    {"SOFTcy", "\u042C"}, {"Sacute", "\u015A"}, {"Sc", "\u2ABC"}, {"Scaron", "\u0160"}, {"Scedil", "\u015E"},
    {"Scirc", "\u015C"}, {"Scy", "\u0421"}, {"Sfr", "\U0001D516"}, {"ShortDownArrow", "\u2193"},
    {"ShortLeftArrow", "\u2190"}, {"ShortRightArrow", "\u2192"}, {"ShortUpArrow", "\u2191"}, {"Sigma", "\u03A3"},
    {"SmallCircle", "\u2218"}, {"Sopf", "\U0001D54A"}, {"Sqrt", "\u221A"}, {"Square", "\u25A1"},
    {"SquareIntersection", "\u2293"}, {"SquareSubset", "\u228F"}, {"SquareSubsetEqual", "\u2291"},
    {"SquareSuperset", "\u2290"}, {"SquareSupersetEqual", "\u2292"}, {"SquareUnion", "\u2294"},
    {"Sscr", "\U0001D4AE"}, {"Star", "\u22C6"}, {"Sub", "\u22D0"}, {"Subset", "\u22D0"},
    {"SubsetEqual", "\u2286"}, {"Succeeds", "\u227B"}, {"SucceedsEqual", "\u2AB0"},
    {"SucceedsSlantEqual", "\u227D"}, {"SucceedsTilde", "\u227F"}, {"SuchThat", "\u220B"}, {"Sum", "\u2211"},
    {"Sup", "\u22D1"}, {"Superset", "\u2283"}, {"SupersetEqual", "\u2287"}, {"Supset", "\u22D1"},
    {"THORN", "\u00DE"}, {"TRADE", "\u2122"}, {"TSHcy", "\u040B"}, {"TScy", "\u0426"}, {"Tab", "\t"},
    {"Tau", "\u03A4"}, {"Tcaron", "\u0164"}, {"Tcedil", "\u0162"}, {"Tcy", "\u0422"}, {"Tfr", "\U0001D517"},
    {"Therefore", "\u2234"}, {"Theta", "\u0398"}, {"ThickSpace", "\u205F\u200A"}, {"ThinSpace", "\u2009"},
    {"Tilde", "\u223C"}, {"TildeEqual", "\u2243"}, {"TildeFullEqual", "\u2245"}, {"TildeTilde", "\u2248"},
    {"Topf", "\U0001D54B"}, {"TripleDot", "\u20DB"}, {"Tscr", "\U0001D4AF"}, {"Tstrok", "\u0166"},
    {"Uacute", "\u00DA"}, {"Uarr", "\u219F"}, {"Uarrocir", "\u2949"}, {"Ubrcy", "\u040E"}, {"Ubreve", "\u016C"},
    {"Ucirc", "\u00DB"}, {"Ucy", "\u0423"}, {"Udblac", "\u0170"}, {"Ufr", "\U0001D518"}, {"Ugrave", "\u00D9"},
    {"Umacr", "\u016A"}, {"UnderBar", "_"}, {"UnderBrace", "\u23DF"}, {"UnderBracket", "\u23B5"},
    {"UnderParenthesis", "\u23DD"}, {"Union", "\u22C3"}, {"UnionPlus", "\u228E"}, {"Uogon", "\u0172"},
    {"Uopf", "\U0001D54C"}, {"UpArrow", "\u2191"}, {"UpArrowBar", "\u2912"}, {"UpArrowDownArrow", "\u21C5"},
    {"UpDownArrow", "\u2195"}, {"UpEquilibrium", "\u296E"}, {"UpTee", "\u22A5"}, {"UpTeeArrow", "\u21A5"},
    {"Uparrow", "\u21D1"}, {"Updownarrow", "\u21D5"}, {"UpperLeftArrow", "\u2196"}, {"UpperRightArrow", "\u2197"},
    {"Upsi", "\u03D2"}, {"Upsilon", "\u03A5"}, {"Uring", "\u016E"}, {"Uscr", "\U0001D4B0"}, {"Utilde", "\u0168"},
    {"Uuml", "\u00DC"}, {"VDash", "\u22AB"}, {"Vbar", "\u2AEB"}, {"Vcy", "\u0412"}, {"Vdash", "\u22A9"},
    {"Vdashl", "\u2AE6"}, {"Vee", "\u22C1"}, {"Verbar", "\u2016"}, {"Vert", "\u2016"}, {"VerticalBar", "\u2223"},
    {"VerticalLine", "|"}, {"VerticalSeparator", "\u2758"}, {"VerticalTilde", "\u2240"},
    {"VeryThinSpace", "\u200A"}, {"Vfr", "\U0001D519"}, {"Vopf", "\U0001D54D"}, {"Vscr", "\U0001D4B1"},
    {"Vvdash", "\u22AA"}, {"Wcirc", "\u0174"}, {"Wedge", "\u22C0"}, {"Wfr", "\U0001D51A"}, {"Wopf", "\U0001D54E"},
    {"Wscr", "\U0001D4B2"}, {"Xfr", "\U0001D51B"}, {"Xi", "\u039E"}, {"Xopf", "\U0001D54F"},
    {"Xscr", "\U0001D4B3"}, {"YAcy", "\u042F"}, {"YIcy", "\u0407"}, {"YUcy", "\u042E"}, {"Yacute", "\u00DD"},
    {"Ycirc", "\u0176"}, {"Ycy", "\u042B"}, {"Yfr", "\U0001D51C"}, {"Yopf", "\U0001D550"}, {"Yscr", "\U0001D4B4"},
    {"Yuml", "\u0178"}, {"ZHcy", "\u0416"}, {"Zacute", "\u0179"}, {"Zcaron", "\u017D"}, {"Zcy", "\u0417"},
    {"Zdot", "\u017B"}, {"ZeroWidthSpace", "\u200B"}, {"Zeta", "\u0396"}, {"Zfr", "\u2128"}, {"Zopf", "\u2124"},
    {"Zscr", "\U0001D4B5"}, {"aacute", "\u00E1"}, {"abreve", "\u0103"}, {"ac", "\u223E"}, {"acE", "\u223E\u0333"},
    {"acd", "\u223F"}, {"acirc", "\u00E2"}, {"acute", "\u00B4"}, {"acy", "\u0430"}, {"aelig", "\u00E6"},
    {"af", "\u2061"}, {"afr", "\U0001D51E"}, {"agrave", "\u00E0"}, {"alefsym", "\u2135"}, {"aleph", "\u2135"},
    {"alpha", "\u03B1"}, {"amacr", "\u0101"}, {"amalg", "\u2A3F"}, {"amp", "&"}, {"and", "\u2227"},
    {"andand", "\u2A55"}, {"andd", "\u2A5C"}, {"andslope", "\u2A58"}, {"andv", "\u2A5A"}, {"ang", "\u2220"},
    {"ange", "\u29A4"}, {"angle", "\u2220"}, {"angmsd", "\u2221"}, {"angmsdaa", "\u29A8"}, {"angmsdab", "\u29A9"},
    {"angmsdac", "\u29AA"}, {"angmsdad", "\u29AB"}, {"angmsdae", "\u29AC"}, {"angmsdaf", "\u29AD"},
    {"angmsdag", "\u29AE"}, {"angmsdah", "\u29AF"}, {"angrt", "\u221F"}, {"angrtvb", "\u22BE"},
    {"angrtvbd", "\u299D"}, {"angsph", "\u2222"}, {"angst", "\u00C5"}, {"angzarr", "\u237C"}, {"aogon", "\u0105"},
    {"aopf", "\U0001D552"}, {"ap", "\u2248"}, {"apE", "\u2A70"}, {"apacir", "\u2A6F"}, {"ape", "\u224A"},
    {"apid", "\u224B"}, {"apos", "'"}, {"approx", "\u2248"}, {"approxeq", "\u224A"}, {"aring", "\u00E5"},
    {"ascr", "\U0001D4B6"}, {"ast", "*"}, {"asymp", "\u2248"}, {"asympeq", "\u224D"}, {"atilde", "\u00E3"},
    {"auml", "\u00E4"}, {"awconint", "\u2233"}, {"awint", "\u2A11"}, {"bNot", "\u2AED"}, {"backcong", "\u224C"},
    {"backepsilon", "\u03F6"}, {"backprime", "\u2035"}, {"backsim", "\u223D"}, {"backsimeq", "\u22CD"},
    {"barvee", "\u22BD"}, {"barwed", "\u2305"}, {"barwedge", "\u2305"}, {"bbrk", "\u23B5"},
    {"bbrktbrk", "\u23B6"}, {"bcong", "\u224C"}, {"bcy", "\u0431"}, {"bdquo", "\u201E"}, {"becaus", "\u2235"},
    {"because", "\u2235"}, {"bemptyv", "\u29B0"}, {"bepsi", "\u03F6"}, {"bernou", "\u212C"}, {"beta", "\u03B2"},
    {"beth", "\u2136"}, {"between", "\u226C"}, {"bfr", "\U0001D51F"}, {"bigcap", "\u22C2"}, {"bigcirc", "\u25EF"},
    {"bigcup", "\u22C3"}, {"bigodot", "\u2A00"}, {"bigoplus", "\u2A01"}, {"bigotimes", "\u2A02"},
    {"bigsqcup", "\u2A06"}, {"bigstar", "\u2605"}, {"bigtriangledown", "\u25BD"}, {"bigtriangleup", "\u25B3"},
    {"biguplus", "\u2A04"}, {"bigvee", "\u22C1"}, {"bigwedge", "\u22C0"}, {"bkarow", "\u290D"},
    {"blacklozenge", "\u29EB"}, {"blacksquare", "\u25AA"}, {"blacktriangle", "\u25B4"},
    {"blacktriangledown", "\u25BE"}, {"blacktriangleleft", "\u25C2"}, {"blacktriangleright", "\u25B8"},
    {"blank", "\u2423"}, {"blk12", "\u2592"}, {"blk14", "\u2591"}, {"blk34", "\u2593"}, {"block", "\u2588"},
    {"bne", "=\u20E5"}, {"bnequiv", "\u2261\u20E5"}, {"bnot", "\u2310"}, {"bopf", "\U0001D553"},
    {"bot", "\u22A5"}, {"bottom", "\u22A5"}, {"bowtie", "\u22C8"}, {"boxDL", "\u2557"}, {"boxDR", "\u2554"},
    {"boxDl", "\u2556"}, {"boxDr", "\u2553"}, {"boxH", "\u2550"}, {"boxHD", "\u2566"}, {"boxHU", "\u2569"},
    {"boxHd", "\u2564"}, {"boxHu", "\u2567"}, {"boxUL", "\u255D"}, {"boxUR", "\u255A"}, {"boxUl", "\u255C"},
    {"boxUr", "\u2559"}, {"boxV", "\u2551"}, {"boxVH", "\u256C"}, {"boxVL", "\u2563"}, {"boxVR", "\u2560"},
    {"boxVh", "\u256B"}, {"boxVl", "\u2562"}, {"boxVr", "\u255F"}, {"boxbox", "\u29C9"}, {"boxdL", "\u2555"},
    {"boxdR", "\u2552"}, {"boxdl", "\u2510"}, {"boxdr", "\u250C"}, {"boxh", "\u2500"}, {"boxhD", "\u2565"},
    {"boxhU", "\u2568"}, {"boxhd", "\u252C"}, {"boxhu", "\u2534"}, {"boxminus", "\u229F"}, {"boxplus", "\u229E"},
    {"boxtimes", "\u22A0"}, {"boxuL", "\u255B"}, {"boxuR", "\u2558"}, {"boxul", "\u2518"}, {"boxur", "\u2514"},
    {"boxv", "\u2502"}, {"boxvH", "\u256A"}, {"boxvL", "\u2561"}, {"boxvR", "\u255E"}, {"boxvh", "\u253C"},
    {"boxvl", "\u2524"}, {"boxvr", "\u251C"}, {"bprime", "\u2035"}, {"breve", "\u02D8"}, {"brvbar", "\u00A6"},
    {"bscr", "\U0001D4B7"}, {"bsemi", "\u204F"}, {"bsim", "\u223D"}, {"bsime", "\u22CD"}, {"bsol", "\\"},
    {"bsolb", "\u29C5"}, {"bsolhsub", "\u27C8"}, {"bull", "\u2022"}, {"bullet", "\u2022"}, {"bump", "\u224E"},
    {"bumpE", "\u2AAE"}, {"bumpe", "\u224F"}, {"bumpeq", "\u224F"}, {"cacute", "\u0107"}, {"cap", "\u2229"},
    {"capand", "\u2A44"}, {"capbrcup", "\u2A49"}, {"capcap", "\u2A4B"}, {"capcup", "\u2A47"},
    {"capdot", "\u2A40"}, {"caps", "\u2229\uFE00"}, {"caret", "\u2041"}, {"caron", "\u02C7"}, {"ccaps", "\u2A4D"},
    {"ccaron", "\u010D"}, {"ccedil", "\u00E7"}, {"ccirc", "\u0109"}, {"ccups", "\u2A4C"}, {"ccupssm", "\u2A50"},
    {"cdot", "\u010B"}, {"cedil", "\u00B8"}, {"cemptyv", "\u29B2"}, {"cent", "\u00A2"}, {"centerdot", "\u00B7"},
    {"cfr", "\U0001D520"}, {"chcy", "\u0447"}, {"check", "\u2713"}, {"checkmark", "\u2713"}, {"chi", "\u03C7"},
    {"cir", "\u25CB"}, {"cirE", "\u29C3"}, {"circ", "\u02C6"}, {"circeq", "\u2257"},
    {"circlearrowleft", "\u21BA"}, {"circlearrowright", "\u21BB"}, {"circledR", "\u00AE"}, {"circledS", "\u24C8"},
    {"circledast", "\u229B"}, {"circledcirc", "\u229A"}, {"circleddash", "\u229D"}, {"cire", "\u2257"},
    {"cirfnint", "\u2A10"}, {"cirmid", "\u2AEF"}, {"cirscir", "\u29C2"}, {"clubs", "\u2663"},
    {"clubsuit", "\u2663"}, {"colon", ":"}, {"colone", "\u2254"}, {"coloneq", "\u2254"}, {"comma", ","},
    {"commat", "@"}, {"comp", "\u2201"}, {"compfn", "\u2218"}, {"complement", "\u2201"}, {"complexes", "\u2102"},
    {"cong", "\u2245"}, {"congdot", "\u2A6D"}, {"conint", "\u222E"}, {"copf", "\U0001D554"}, {"coprod", "\u2210"},
    {"copy", "\u00A9"}, {"copysr", "\u2117"}, {"crarr", "\u21B5"}, {"cross", "\u2717"}, {"cscr", "\U0001D4B8"},
    {"csub", "\u2ACF"}, {"csube", "\u2AD1"}, {"csup", "\u2AD0"}, {"csupe", "\u2AD2"}, {"ctdot", "\u22EF"},
    {"cudarrl", "\u2938"}, {"cudarrr", "\u2935"}, {"cuepr", "\u22DE"}, {"cuesc", "\u22DF"}, {"cularr", "\u21B6"},
    {"cularrp", "\u293D"}, {"cup", "\u222A"}, {"cupbrcap", "\u2A48"}, {"cupcap", "\u2A46"}, {"cupcup", "\u2A4A"},
    {"cupdot", "\u228D"}, {"cupor", "\u2A45"}, {"cups", "\u222A\uFE00"}, {"curarr", "\u21B7"},
    {"curarrm", "\u293C"}, {"curlyeqprec", "\u22DE"}, {"curlyeqsucc", "\u22DF"}, {"curlyvee", "\u22CE"},
    {"curlywedge", "\u22CF"}, {"curren", "\u00A4"}, {"curvearrowleft", "\u21B6"}, {"curvearrowright", "\u21B7"},
    {"cuvee", "\u22CE"}, {"cuwed", "\u22CF"}, {"cwconint", "\u2232"}, {"cwint", "\u2231"}, {"cylcty", "\u232D"},
    {"dArr", "\u21D3"}, {"dHar", "\u2965"}, {"dagger", "\u2020"}, {"daleth", "\u2138"}, {"darr", "\u2193"},
    {"dash", "\u2010"}, {"dashv", "\u22A3"}, {"dbkarow", "\u290F"}, {"dblac", "\u02DD"}, {"dcaron", "\u010F"},
    {"dcy", "\u0434"}, {"dd", "\u2146"}, {"ddagger", "\u2021"}, {"ddarr", "\u21CA"}, {"ddotseq", "\u2A77"},
    {"deg", "\u00B0"}, {"delta", "\u03B4"}, {"demptyv", "\u29B1"}, {"dfisht", "\u297F"}, {"dfr", "\U0001D521"},
    {"dharl", "\u21C3"}, {"dharr", "\u21C2"}, {"diam", "\u22C4"}, {"diamond", "\u22C4"},
    {"diamondsuit", "\u2666"}, {"diams", "\u2666"}, {"die", "\u00A8"}, {"digamma", "\u03DD"}, {"disin", "\u22F2"},
    {"div", "\u00F7"}, {"divide", "\u00F7"}, {"divideontimes", "\u22C7"}, {"divonx", "\u22C7"},
    {"djcy", "\u0452"}, {"dlcorn", "\u231E"}, {"dlcrop", "\u230D"}, {"dollar", "$"}, {"dopf", "\U0001D555"},
    {"dot", "\u02D9"}, {"doteq", "\u2250"}, {"doteqdot", "\u2251"}, {"dotminus", "\u2238"}, {"dotplus", "\u2214"},
    {"dotsquare", "\u22A1"}, {"doublebarwedge", "\u2306"}, {"downarrow", "\u2193"}, {"downdownarrows", "\u21CA"},
    {"downharpoonleft", "\u21C3"}, {"downharpoonright", "\u21C2"}, {"drbkarow", "\u2910"}, {"drcorn", "\u231F"},
    {"drcrop", "\u230C"}, {"dscr", "\U0001D4B9"}, {"dscy", "\u0455"}, {"dsol", "\u29F6"}, {"dstrok", "\u0111"},
    {"dtdot", "\u22F1"}, {"dtri", "\u25BF"}, {"dtrif", "\u25BE"}, {"duarr", "\u21F5"}, {"duhar", "\u296F"},
    {"dwangle", "\u29A6"}, {"dzcy", "\u045F"}, {"dzigrarr", "\u27FF"}, {"eDDot", "\u2A77"}, {"eDot", "\u2251"},
    {"eacute", "\u00E9"}, {"easter", "\u2A6E"}, {"ecaron", "\u011B"}, {"ecir", "\u2256"}, {"ecirc", "\u00EA"},
    {"ecolon", "\u2255"}, {"ecy", "\u044D"}, {"edot", "\u0117"}, {"ee", "\u2147"}, {"efDot", "\u2252"},
    {"efr", "\U0001D522"}, {"eg", "\u2A9A"}, {"egrave", "\u00E8"}, {"egs", "\u2A96"}, {"egsdot", "\u2A98"},
    {"el", "\u2A99"}, {"elinters", "\u23E7"}, {"ell", "\u2113"}, {"els", "\u2A95"}, {"elsdot", "\u2A97"},
    {"emacr", "\u0113"}, {"empty", "\u2205"}, {"emptyset", "\u2205"}, {"emptyv", "\u2205"}, {"emsp", "\u2003"},
    {"emsp13", "\u2004"}, {"emsp14", "\u2005"}, {"eng", "\u014B"}, {"ensp", "\u2002"}, {"eogon", "\u0119"},
    {"eopf", "\U0001D556"}, {"epar", "\u22D5"}, {"eparsl", "\u29E3"}, {"eplus", "\u2A71"}, {"epsi", "\u03B5"},
    {"epsilon", "\u03B5"}, {"epsiv", "\u03F5"}, {"eqcirc", "\u2256"}, {"eqcolon", "\u2255"}, {"eqsim", "\u2242"},
    {"eqslantgtr", "\u2A96"}, {"eqslantless", "\u2A95"}, {"equals", "="}, {"equest", "\u225F"},
    {"equiv", "\u2261"}, {"equivDD", "\u2A78"}, {"eqvparsl", "\u29E5"}, {"erDot", "\u2253"}, {"erarr", "\u2971"},
    {"escr", "\u212F"}, {"esdot", "\u2250"}, {"esim", "\u2242"}, {"eta", "\u03B7"}, {"eth", "\u00F0"},
    {"euml", "\u00EB"}, {"euro", "\u20AC"}, {"excl", "!"}, {"exist", "\u2203"}, {"expectation", "\u2130"},
    {"exponentiale", "\u2147"}, {"fallingdotseq", "\u2252"}, {"fcy", "\u0444"}, {"female", "\u2640"},
    {"ffilig", "\uFB03"}, {"fflig", "\uFB00"}, {"ffllig", "\uFB04"}, {"ffr", "\U0001D523"}, {"filig", "\uFB01"},
    {"fjlig", "fj"}, {"flat", "\u266D"}, {"fllig", "\uFB02"}, {"fltns", "\u25B1"}, {"fnof", "\u0192"},
    {"fopf", "\U0001D557"}, {"forall", "\u2200"}, {"fork", "\u22D4"}, {"forkv", "\u2AD9"}, {"fpartint", "\u2A0D"},
    {"frac12", "\u00BD"}, {"frac13", "\u2153"}, {"frac14", "\u00BC"}, {"frac15", "\u2155"}, {"frac16", "\u2159"},
    {"frac18", "\u215B"}, {"frac23", "\u2154"}, {"frac25", "\u2156"}, {"frac34", "\u00BE"}, {"frac35", "\u2157"},
    {"frac38", "\u215C"}, {"frac45", "\u2158"}, {"frac56", "\u215A"}, {"frac58", "\u215D"}, {"frac78", "\u215E"},
    {"frasl", "\u2044"}, {"frown", "\u2322"}, {"fscr", "\U0001D4BB"}, {"gE", "\u2267"}, {"gEl", "\u2A8C"},
    {"gacute", "\u01F5"}, {"gamma", "\u03B3"}, {"gammad", "\u03DD"}, {"gap", "\u2A86"}, {"gbreve", "\u011F"},
    {"gcirc", "\u011D"}, {"gcy", "\u0433"}, {"gdot", "\u0121"}, {"ge", "\u2265"}, {"gel", "\u22DB"},
    {"geq", "\u2265"}, {"geqq", "\u2267"}, {"geqslant", "\u2A7E"}, {"ges", "\u2A7E"}, {"gescc", "\u2AA9"},
    {"gesdot", "\u2A80"}, {"gesdoto", "\u2A82"}, {"gesdotol", "\u2A84"}, {"gesl", "\u22DB\uFE00"},
    {"gesles", "\u2A94"}, {"gfr", "\U0001D524"}, {"gg", "\u226B"}, {"ggg", "\u22D9"}, {"gimel", "\u2137"},
    {"gjcy", "\u0453"}, {"gl", "\u2277"}, {"glE", "\u2A92"}, {"gla", "\u2AA5"}, {"glj", "\u2AA4"},
    {"gnE", "\u2269"}, {"gnap", "\u2A8A"}, {"gnapprox", "\u2A8A"}, {"gne", "\u2A88"}, {"gneq", "\u2A88"},
    {"gneqq", "\u2269"}, {"gnsim", "\u22E7"}, {"gopf", "\U0001D558"}, {"grave", "`"}, {"gscr", "\u210A"},
    {"gsim", "\u2273"}, {"gsime", "\u2A8E"}, {"gsiml", "\u2A90"}, {"gt", ">"}, {"gtcc", "\u2AA7"},
    {"gtcir", "\u2A7A"}, {"gtdot", "\u22D7"}, {"gtlPar", "\u2995"}, {"gtquest", "\u2A7C"},
    {"gtrapprox", "\u2A86"}, {"gtrarr", "\u2978"}, {"gtrdot", "\u22D7"}, {"gtreqless", "\u22DB"},
    {"gtreqqless", "\u2A8C"}, {"gtrless", "\u2277"}, {"gtrsim", "\u2273"}, {"gvertneqq", "\u2269\uFE00"},
    {"gvnE", "\u2269\uFE00"}, {"hArr", "\u21D4"}, {"hairsp", "\u200A"}, {"half", "\u00BD"}, {"hamilt", "\u210B"},
    {"hardcy", "\u044A"}, {"harr", "\u2194"}, {"harrcir", "\u2948"}, {"harrw", "\u21AD"}, {"hbar", "\u210F"},
    {"hcirc", "\u0125"}, {"hearts", "\u2665"}, {"heartsuit", "\u2665"}, {"hellip", "\u2026"},
    {"hercon", "\u22B9"}, {"hfr", "\U0001D525"}, {"hksearow", "\u2925"}, {"hkswarow", "\u2926"},
    {"hoarr", "\u21FF"}, {"homtht", "\u223B"}, {"hookleftarrow", "\u21A9"}, {"hookrightarrow", "\u21AA"},
    {"hopf", "\U0001D559"}, {"horbar", "\u2015"}, {"hscr", "\U0001D4BD"}, {"hslash", "\u210F"},
    {"hstrok", "\u0127"}, {"hybull", "\u2043"}, {"hyphen", "\u2010"}, {"iacute", "\u00ED"}, {"ic", "\u2063"},
    {"icirc", "\u00EE"}, {"icy", "\u0438"}, {"iecy", "\u0435"}, {"iexcl", "\u00A1"}, {"iff", "\u21D4"},
    {"ifr", "\U0001D526"}, {"igrave", "\u00EC"}, {"ii", "\u2148"}, {"iiiint", "\u2A0C"}, {"iiint", "\u222D"},
    {"iinfin", "\u29DC"}, {"iiota", "\u2129"}, {"ijlig", "\u0133"}, {"imacr", "\u012B"}, {"image", "\u2111"},
    {"imagline", "\u2110"}, {"imagpart", "\u2111"}, {"imath", "\u0131"}, {"imof", "\u22B7"}, {"imped", "\u01B5"},
    {"in", "\u2208"}, {"incare", "\u2105"}, {"infin", "\u221E"}, {"infintie", "\u29DD"}, {"inodot", "\u0131"},
    {"int", "\u222B"}, {"intcal", "\u22BA"}, {"integers", "\u2124"}, {"intercal", "\u22BA"},
    {"intlarhk", "\u2A17"}, {"intprod", "\u2A3C"}, {"iocy", "\u0451"}, {"iogon", "\u012F"},
    {"iopf", "\U0001D55A"}, {"iota", "\u03B9"}, {"iprod", "\u2A3C"}, {"iquest", "\u00BF"}, {"iscr", "\U0001D4BE"},
    {"isin", "\u2208"}, {"isinE", "\u22F9"}, {"isindot", "\u22F5"}, {"isins", "\u22F4"}, {"isinsv", "\u22F3"},
    {"isinv", "\u2208"}, {"it", "\u2062"}, {"itilde", "\u0129"}, {"iukcy", "\u0456"}, {"iuml", "\u00EF"},
    {"jcirc", "\u0135"}, {"jcy", "\u0439"}, {"jfr", "\U0001D527"}, {"jmath", "\u0237"}, {"jopf", "\U0001D55B"},
    {"jscr", "\U0001D4BF"}, {"jsercy", "\u0458"}, {"jukcy", "\u0454"}, {"kappa", "\u03BA"}, {"kappav", "\u03F0"},
    {"kcedil", "\u0137"}, {"kcy", "\u043A"}, {"kfr", "\U0001D528"}, {"kgreen", "\u0138"}, {"khcy", "\u0445"},
    {"kjcy", "\u045C"}, {"kopf", "\U0001D55C"}, {"kscr", "\U0001D4C0"}, {"lAarr", "\u21DA"}, {"lArr", "\u21D0"},
    {"lAtail", "\u291B"}, {"lBarr", "\u290E"}, {"lE", "\u2266"}, {"lEg", "\u2A8B"}, {"lHar", "\u2962"},
    {"lacute", "\u013A"}, {"laemptyv", "\u29B4"}, {"lagran", "\u2112"}, {"lambda", "\u03BB"}, {"lang", "\u27E8"},
    {"langd", "\u2991"}, {"langle", "\u27E8"}, {"lap", "\u2A85"}, {"laquo", "\u00AB"}, {"larr", "\u2190"},
    {"larrb", "\u21E4"}, {"larrbfs", "\u291F"}, {"larrfs", "\u291D"}, {"larrhk", "\u21A9"}, {"larrlp", "\u21AB"},
    {"larrpl", "\u2939"}, {"larrsim", "\u2973"}, {"larrtl", "\u21A2"}, {"lat", "\u2AAB"}, {"latail", "\u2919"},
    {"late", "\u2AAD"}, {"lates", "\u2AAD\uFE00"}, {"lbarr", "\u290C"}, {"lbbrk", "\u2772"}, {"lbrace", "{"},
    {"lbrack", "["}, {"lbrke", "\u298B"}, {"lbrksld", "\u298F"}, {"lbrkslu", "\u298D"}, {"lcaron", "\u013E"},
    {"lcedil", "\u013C"}, {"lceil", "\u2308"}, {"lcub", "{"}, {"lcy", "\u043B"}, {"ldca", "\u2936"},
    {"ldquo", "\u201C"}, {"ldquor", "\u201E"}, {"ldrdhar", "\u2967"}, {"ldrushar", "\u294B"}, {"ldsh", "\u21B2"},
    {"le", "\u2264"}, {"leftarrow", "\u2190"}, {"leftarrowtail", "\u21A2"}, {"leftharpoondown", "\u21BD"},
    {"leftharpoonup", "\u21BC"}, {"leftleftarrows", "\u21C7"}, {"leftrightarrow", "\u2194"},
    {"leftrightarrows", "\u21C6"}, {"leftrightharpoons", "\u21CB"}, {"leftrightsquigarrow", "\u21AD"},
    {"leftthreetimes", "\u22CB"}, {"leg", "\u22DA"}, {"leq", "\u2264"}, {"leqq", "\u2266"},
    {"leqslant", "\u2A7D"}, {"les", "\u2A7D"}, {"lescc", "\u2AA8"}, {"lesdot", "\u2A7F"}, {"lesdoto", "\u2A81"},
    {"lesdotor", "\u2A83"}, {"lesg", "\u22DA\uFE00"}, {"lesges", "\u2A93"}, {"lessapprox", "\u2A85"},
    {"lessdot", "\u22D6"}, {"lesseqgtr", "\u22DA"}, {"lesseqqgtr", "\u2A8B"}, {"lessgtr", "\u2276"},
    {"lesssim", "\u2272"}, {"lfisht", "\u297C"}, {"lfloor", "\u230A"}, {"lfr", "\U0001D529"}, {"lg", "\u2276"},
    {"lgE", "\u2A91"}, {"lhard", "\u21BD"}, {"lharu", "\u21BC"}, {"lharul", "\u296A"}, {"lhblk", "\u2584"},
    {"ljcy", "\u0459"}, {"ll", "\u226A"}, {"llarr", "\u21C7"}, {"llcorner", "\u231E"}, {"llhard", "\u296B"},
    {"lltri", "\u25FA"}, {"lmidot", "\u0140"}, {"lmoust", "\u23B0"}, {"lmoustache", "\u23B0"}, {"lnE", "\u2268"},
    {"lnap", "\u2A89"}, {"lnapprox", "\u2A89"}, {"lne", "\u2A87"}, {"lneq", "\u2A87"}, {"lneqq", "\u2268"},
    {"lnsim", "\u22E6"}, {"loang", "\u27EC"}, {"loarr", "\u21FD"}, {"lobrk", "\u27E6"},
    {"longleftarrow", "\u27F5"}, {"longleftrightarrow", "\u27F7"}, {"longmapsto", "\u27FC"},
    {"longrightarrow", "\u27F6"}, {"looparrowleft", "\u21AB"}, {"looparrowright", "\u21AC"}, {"lopar", "\u2985"},
    {"lopf", "\U0001D55D"}, {"loplus", "\u2A2D"}, {"lotimes", "\u2A34"}, {"lowast", "\u2217"}, {"lowbar", "_"},
    {"loz", "\u25CA"}, {"lozenge", "\u25CA"}, {"lozf", "\u29EB"}, {"lpar", "("}, {"lparlt", "\u2993"},
    {"lrarr", "\u21C6"}, {"lrcorner", "\u231F"}, {"lrhar", "\u21CB"}, {"lrhard", "\u296D"}, {"lrm", "\u200E"},
    {"lrtri", "\u22BF"}, {"lsaquo", "\u2039"}, {"lscr", "\U0001D4C1"}, {"lsh", "\u21B0"}, {"lsim", "\u2272"},
    {"lsime", "\u2A8D"}, {"lsimg", "\u2A8F"}, {"lsqb", "["}, {"lsquo", "\u2018"}, {"lsquor", "\u201A"},
    {"lstrok", "\u0142"}, {"lt", "<"}, {"ltcc", "\u2AA6"}, {"ltcir", "\u2A79"}, {"ltdot", "\u22D6"},
    {"lthree", "\u22CB"}, {"ltimes", "\u22C9"}, {"ltlarr", "\u2976"}, {"ltquest", "\u2A7B"}, {"ltrPar", "\u2996"},
    {"ltri", "\u25C3"}, {"ltrie", "\u22B4"}, {"ltrif", "\u25C2"}, {"lurdshar", "\u294A"}, {"luruhar", "\u2966"},
    {"lvertneqq", "\u2268\uFE00"}, {"lvnE", "\u2268\uFE00"}, {"mDDot", "\u223A"}, {"macr", "\u00AF"},
    {"male", "\u2642"}, {"malt", "\u2720"}, {"maltese", "\u2720"}, {"map", "\u21A6"}, {"mapsto", "\u21A6"},
    {"mapstodown", "\u21A7"}, {"mapstoleft", "\u21A4"}, {"mapstoup", "\u21A5"}, {"marker", "\u25AE"},
    {"mcomma", "\u2A29"}, {"mcy", "\u043C"}, {"mdash", "\u2014"}, {"measuredangle", "\u2221"},
    {"mfr", "\U0001D52A"}, {"mho", "\u2127"}, {"micro", "\u00B5"}, {"mid", "\u2223"}, {"midast", "*"},
    {"midcir", "\u2AF0"}, {"middot", "\u00B7"}, {"minus", "\u2212"}, {"minusb", "\u229F"}, {"minusd", "\u2238"},
    {"minusdu", "\u2A2A"}, {"mlcp", "\u2ADB"}, {"mldr", "\u2026"}, {"mnplus", "\u2213"}, {"models", "\u22A7"},
    {"mopf", "\U0001D55E"}, {"mp", "\u2213"}, {"mscr", "\U0001D4C2"}, {"mstpos", "\u223E"}, {"mu", "\u03BC"},
    {"multimap", "\u22B8"}, {"mumap", "\u22B8"}, {"nGg", "\u22D9\u0338"}, {"nGt", "\u226B\u20D2"},
    {"nGtv", "\u226B\u0338"}, {"nLeftarrow", "\u21CD"}, {"nLeftrightarrow", "\u21CE"}, {"nLl", "\u22D8\u0338"},
    {"nLt", "\u226A\u20D2"}, {"nLtv", "\u226A\u0338"}, {"nRightarrow", "\u21CF"}, {"nVDash", "\u22AF"},
    {"nVdash", "\u22AE"}, {"nabla", "\u2207"}, {"nacute", "\u0144"}, {"nang", "\u2220\u20D2"}, {"nap", "\u2249"},
    {"napE", "\u2A70\u0338"}, {"napid", "\u224B\u0338"}, {"napos", "\u0149"}, {"napprox", "\u2249"},
    {"natur", "\u266E"}, {"natural", "\u266E"}, {"naturals", "\u2115"}, {"nbsp", "\u00A0"},
    {"nbump", "\u224E\u0338"}, {"nbumpe", "\u224F\u0338"}, {"ncap", "\u2A43"}, {"ncaron", "\u0148"},
    {"ncedil", "\u0146"}, {"ncong", "\u2247"}, {"ncongdot", "\u2A6D\u0338"}, {"ncup", "\u2A42"},
    {"ncy", "\u043D"}, {"ndash", "\u2013"}, {"ne", "\u2260"}, {"neArr", "\u21D7"}, {"nearhk", "\u2924"},
    {"nearr", "\u2197"}, {"nearrow", "\u2197"}, {"nedot", "\u2250\u0338"}, {"nequiv", "\u2262"},
    {"nesear", "\u2928"}, {"nesim", "\u2242\u0338"}, {"nexist", "\u2204"}, {"nexists", "\u2204"},
    {"nfr", "\U0001D52B"}, {"ngE", "\u2267\u0338"}, {"nge", "\u2271"}, {"ngeq", "\u2271"},
    {"ngeqq", "\u2267\u0338"}, {"ngeqslant", "\u2A7E\u0338"}, {"nges", "\u2A7E\u0338"}, {"ngsim", "\u2275"},
    {"ngt", "\u226F"}, {"ngtr", "\u226F"}, {"nhArr", "\u21CE"}, {"nharr", "\u21AE"}, {"nhpar", "\u2AF2"},
    {"ni", "\u220B"}, {"nis", "\u22FC"}, {"nisd", "\u22FA"}, {"niv", "\u220B"}, {"njcy", "\u045A"},
    {"nlArr", "\u21CD"}, {"nlE", "\u2266\u0338"}, {"nlarr", "\u219A"}, {"nldr", "\u2025"}, {"nle", "\u2270"},
    {"nleftarrow", "\u219A"}, {"nleftrightarrow", "\u21AE"}, {"nleq", "\u2270"}, {"nleqq", "\u2266\u0338"},
    {"nleqslant", "\u2A7D\u0338"}, {"nles", "\u2A7D\u0338"}, {"nless", "\u226E"}, {"nlsim", "\u2274"},
    {"nlt", "\u226E"}, {"nltri", "\u22EA"}, {"nltrie", "\u22EC"}, {"nmid", "\u2224"}, {"nopf", "\U0001D55F"},
    {"not", "\u00AC"}, {"notin", "\u2209"}, {"notinE", "\u22F9\u0338"}, {"notindot", "\u22F5\u0338"},
    {"notinva", "\u2209"}, {"notinvb", "\u22F7"}, {"notinvc", "\u22F6"}, {"notni", "\u220C"},
    {"notniva", "\u220C"}, {"notnivb", "\u22FE"}, {"notnivc", "\u22FD"}, {"npar", "\u2226"},
    {"nparallel", "\u2226"}, {"nparsl", "\u2AFD\u20E5"}, {"npart", "\u2202\u0338"}, {"npolint", "\u2A14"},
    {"npr", "\u2280"}, {"nprcue", "\u22E0"}, {"npre", "\u2AAF\u0338"}, {"nprec", "\u2280"},
    {"npreceq", "\u2AAF\u0338"}, {"nrArr", "\u21CF"}, {"nrarr", "\u219B"}, {"nrarrc", "\u2933\u0338"},
    {"nrarrw", "\u219D\u0338"}, {"nrightarrow", "\u219B"}, {"nrtri", "\u22EB"}, {"nrtrie", "\u22ED"},
    {"nsc", "\u2281"}, {"nsccue", "\u22E1"}, {"nsce", "\u2AB0\u0338"}, {"nscr", "\U0001D4C3"},
    {"nshortmid", "\u2224"}, {"nshortparallel", "\u2226"}, {"nsim", "\u2241"}, {"nsime", "\u2244"},
    {"nsimeq", "\u2244"}, {"nsmid", "\u2224"}, {"nspar", "\u2226"}, {"nsqsube", "\u22E2"}, {"nsqsupe", "\u22E3"},
    {"nsub", "\u2284"}, {"nsubE", "\u2AC5\u0338"}, {"nsube", "\u2288"}, {"nsubset", "\u2282\u20D2"},
    {"nsubseteq", "\u2288"}, {"nsubseteqq", "\u2AC5\u0338"}, {"nsucc", "\u2281"}, {"nsucceq", "\u2AB0\u0338"},
    {"nsup", "\u2285"}, {"nsupE", "\u2AC6\u0338"}, {"nsupe", "\u2289"}, {"nsupset", "\u2283\u20D2"},
    {"nsupseteq", "\u2289"}, {"nsupseteqq", "\u2AC6\u0338"}, {"ntgl", "\u2279"}, {"ntilde", "\u00F1"},
    {"ntlg", "\u2278"}, {"ntriangleleft", "\u22EA"}, {"ntrianglelefteq", "\u22EC"}, {"ntriangleright", "\u22EB"},
    {"ntrianglerighteq", "\u22ED"}, {"nu", "\u03BD"}, {"num", "#"}, {"numero", "\u2116"}, {"numsp", "\u2007"},
    {"nvDash", "\u22AD"}, {"nvHarr", "\u2904"}, {"nvap", "\u224D\u20D2"}, {"nvdash", "\u22AC"},
    {"nvge", "\u2265\u20D2"}, {"nvgt", ">\u20D2"}, {"nvinfin", "\u29DE"}, {"nvlArr", "\u2902"},
    {"nvle", "\u2264\u20D2"}, {"nvlt", "<\u20D2"}, {"nvltrie", "\u22B4\u20D2"}, {"nvrArr", "\u2903"},
    {"nvrtrie", "\u22B5\u20D2"}, {"nvsim", "\u223C\u20D2"}, {"nwArr", "\u21D6"}, {"nwarhk", "\u2923"},
    {"nwarr", "\u2196"}, {"nwarrow", "\u2196"}, {"nwnear", "\u2927"}, {"oS", "\u24C8"}, {"oacute", "\u00F3"},
    {"oast", "\u229B"}, {"ocir", "\u229A"}, {"ocirc", "\u00F4"}, {"ocy", "\u043E"}, {"odash", "\u229D"},
    {"odblac", "\u0151"}, {"odiv", "\u2A38"}, {"odot", "\u2299"}, {"odsold", "\u29BC"}, {"oelig", "\u0153"},
    {"ofcir", "\u29BF"}, {"ofr", "\U0001D52C"}, {"ogon", "\u02DB"}, {"ograve", "\u00F2"}, {"ogt", "\u29C1"},
    {"ohbar", "\u29B5"}, {"ohm", "\u03A9"}, {"oint", "\u222E"}, {"olarr", "\u21BA"}, {"olcir", "\u29BE"},
    {"olcross", "\u29BB"}, {"oline", "\u203E"}, {"olt", "\u29C0"}, {"omacr", "\u014D"}, {"omega", "\u03C9"},
    {"omicron", "\u03BF"}, {"omid", "\u29B6"}, {"ominus", "\u2296"}, {"oopf", "\U0001D560"}, {"opar", "\u29B7"},
    {"operp", "\u29B9"}, {"oplus", "\u2295"}, {"or", "\u2228"}, {"orarr", "\u21BB"}, {"ord", "\u2A5D"},
    {"order", "\u2134"}, {"orderof", "\u2134"}, {"ordf", "\u00AA"}, {"ordm", "\u00BA"}, {"origof", "\u22B6"},
    {"oror", "\u2A56"}, {"orslope", "\u2A57"}, {"orv", "\u2A5B"}, {"oscr", "\u2134"}, {"oslash", "\u00F8"},
    {"osol", "\u2298"}, {"otilde", "\u00F5"}, {"otimes", "\u2297"}, {"otimesas", "\u2A36"}, {"ouml", "\u00F6"},
    {"ovbar", "\u233D"}, {"par", "\u2225"}, {"para", "\u00B6"}, {"parallel", "\u2225"}, {"parsim", "\u2AF3"},
    {"parsl", "\u2AFD"}, {"part", "\u2202"}, {"pcy", "\u043F"}, {"percnt", "%"}, {"period", "."},
    {"permil", "\u2030"}, {"perp", "\u22A5"}, {"pertenk", "\u2031"}, {"pfr", "\U0001D52D"}, {"phi", "\u03C6"},
    {"phiv", "\u03D5"}, {"phmmat", "\u2133"}, {"phone", "\u260E"}, {"pi", "\u03C0"}, {"pitchfork", "\u22D4"},
    {"piv", "\u03D6"}, {"planck", "\u210F"}, {"planckh", "\u210E"}, {"plankv", "\u210F"}, {"plus", "+"},
    {"plusacir", "\u2A23"}, {"plusb", "\u229E"}, {"pluscir", "\u2A22"}, {"plusdo", "\u2214"},
    {"plusdu", "\u2A25"}, {"pluse", "\u2A72"}, {"plusmn", "\u00B1"}, {"plussim", "\u2A26"}, {"plustwo", "\u2A27"},
    {"pm", "\u00B1"}, {"pointint", "\u2A15"}, {"popf", "\U0001D561"}, {"pound", "\u00A3"}, {"pr", "\u227A"},
    {"prE", "\u2AB3"}, {"prap", "\u2AB7"}, {"prcue", "\u227C"}, {"pre", "\u2AAF"}, {"prec", "\u227A"},
    {"precapprox", "\u2AB7"}, {"preccurlyeq", "\u227C"}, {"preceq", "\u2AAF"}, {"precnapprox", "\u2AB9"},
    {"precneqq", "\u2AB5"}, {"precnsim", "\u22E8"}, {"precsim", "\u227E"}, {"prime", "\u2032"},
    {"primes", "\u2119"}, {"prnE", "\u2AB5"}, {"prnap", "\u2AB9"}, {"prnsim", "\u22E8"}, {"prod", "\u220F"},
    {"profalar", "\u232E"}, {"profline", "\u2312"}, {"profsurf", "\u2313"}, {"prop", "\u221D"},
    {"propto", "\u221D"}, {"prsim", "\u227E"}, {"prurel", "\u22B0"}, {"pscr", "\U0001D4C5"}, {"psi", "\u03C8"},
    {"puncsp", "\u2008"}, {"qfr", "\U0001D52E"}, {"qint", "\u2A0C"}, {"qopf", "\U0001D562"}, {"qprime", "\u2057"},
    {"qscr", "\U0001D4C6"}, {"quaternions", "\u210D"}, {"quatint", "\u2A16"}, {"quest", "?"},
    {"questeq", "\u225F"}, {"quot", "\""}, {"rAarr", "\u21DB"}, {"rArr", "\u21D2"}, {"rAtail", "\u291C"},
    {"rBarr", "\u290F"}, {"rHar", "\u2964"}, {"race", "\u223D\u0331"}, {"racute", "\u0155"}, {"radic", "\u221A"},
    {"raemptyv", "\u29B3"}, {"rang", "\u27E9"}, {"rangd", "\u2992"}, {"range", "\u29A5"}, {"rangle", "\u27E9"},
    {"raquo", "\u00BB"}, {"rarr", "\u2192"}, {"rarrap", "\u2975"}, {"rarrb", "\u21E5"}, {"rarrbfs", "\u2920"},
    {"rarrc", "\u2933"}, {"rarrfs", "\u291E"}, {"rarrhk", "\u21AA"}, {"rarrlp", "\u21AC"}, {"rarrpl", "\u2945"},
    {"rarrsim", "\u2974"}, {"rarrtl", "\u21A3"}, {"rarrw", "\u219D"}, {"ratail", "\u291A"}, {"ratio", "\u2236"},
    {"rationals", "\u211A"}, {"rbarr", "\u290D"}, {"rbbrk", "\u2773"}, {"rbrace", "}"}, {"rbrack", "]"},
    {"rbrke", "\u298C"}, {"rbrksld", "\u298E"}, {"rbrkslu", "\u2990"}, {"rcaron", "\u0159"}, {"rcedil", "\u0157"},
    {"rceil", "\u2309"}, {"rcub", "}"}, {"rcy", "\u0440"}, {"rdca", "\u2937"}, {"rdldhar", "\u2969"},
    {"rdquo", "\u201D"}, {"rdquor", "\u201D"}, {"rdsh", "\u21B3"}, {"real", "\u211C"}, {"realine", "\u211B"},
    {"realpart", "\u211C"}, {"reals", "\u211D"}, {"rect", "\u25AD"}, {"reg", "\u00AE"}, {"rfisht", "\u297D"},
    {"rfloor", "\u230B"}, {"rfr", "\U0001D52F"}, {"rhard", "\u21C1"}, {"rharu", "\u21C0"}, {"rharul", "\u296C"},
    {"rho", "\u03C1"}, {"rhov", "\u03F1"}, {"rightarrow", "\u2192"}, {"rightarrowtail", "\u21A3"},
    {"rightharpoondown", "\u21C1"}, {"rightharpoonup", "\u21C0"}, {"rightleftarrows", "\u21C4"},
    {"rightleftharpoons", "\u21CC"}, {"rightrightarrows", "\u21C9"}, {"rightsquigarrow", "\u219D"},
    {"rightthreetimes", "\u22CC"}, {"ring", "\u02DA"}, {"risingdotseq", "\u2253"}, {"rlarr", "\u21C4"},
    {"rlhar", "\u21CC"}, {"rlm", "\u200F"}, {"rmoust", "\u23B1"}, {"rmoustache", "\u23B1"}, {"rnmid", "\u2AEE"},
    {"roang", "\u27ED"}, {"roarr", "\u21FE"}, {"robrk", "\u27E7"}, {"ropar", "\u2986"}, {"ropf", "\U0001D563"},
    {"roplus", "\u2A2E"}, {"rotimes", "\u2A35"}, {"rpar", ")"}, {"rpargt", "\u2994"}, {"rppolint", "\u2A12"},
    {"rrarr", "\u21C9"}, {"rsaquo", "\u203A"}, {"rscr", "\U0001D4C7"}, {"rsh", "\u21B1"}, {"rsqb", "]"},
    {"rsquo", "\u2019"}, {"rsquor", "\u2019"}, {"rthree", "\u22CC"}, {"rtimes", "\u22CA"}, {"rtri", "\u25B9"},
    {"rtrie", "\u22B5"}, {"rtrif", "\u25B8"}, {"rtriltri", "\u29CE"}, {"ruluhar", "\u2968"}, {"rx", "\u211E"},
    {"sacute", "\u015B"}, {"sbquo", "\u201A"}, {"sc", "\u227B"}, {"scE", "\u2AB4"}, {"scap", "\u2AB8"},
    {"scaron", "\u0161"}, {"sccue", "\u227D"}, {"sce", "\u2AB0"}, {"scedil", "\u015F"}, {"scirc", "\u015D"},
    {"scnE", "\u2AB6"}, {"scnap", "\u2ABA"}, {"scnsim", "\u22E9"}, {"scpolint", "\u2A13"}, {"scsim", "\u227F"},
    {"scy", "\u0441"}, {"sdot", "\u22C5"}, {"sdotb", "\u22A1"}, {"sdote", "\u2A66"}, {"seArr", "\u21D8"},
    {"searhk", "\u2925"}, {"searr", "\u2198"}, {"searrow", "\u2198"}, {"sect", "\u00A7"}, {"semi", ";"},
    {"seswar", "\u2929"}, {"setminus", "\u2216"}, {"setmn", "\u2216"}, {"sext", "\u2736"}, {"sfr", "\U0001D530"},
    {"sfrown", "\u2322"}, {"sharp", "\u266F"}, {"shchcy", "\u0449"}, {"shcy", "\u0448"}, {"shortmid", "\u2223"},
    {"shortparallel", "\u2225"}, {"shy", "\u00AD"}, {"sigma", "\u03C3"}, {"sigmaf", "\u03C2"},
    {"sigmav", "\u03C2"}, {"sim", "\u223C"}, {"simdot", "\u2A6A"}, {"sime", "\u2243"}, {"simeq", "\u2243"},
    {"simg", "\u2A9E"}, {"simgE", "\u2AA0"}, {"siml", "\u2A9D"}, {"simlE", "\u2A9F"}, {"simne", "\u2246"},
    {"simplus", "\u2A24"}, {"simrarr", "\u2972"}, {"slarr", "\u2190"}, {"smallsetminus", "\u2216"},
    {"smashp", "\u2A33"}, {"smeparsl", "\u29E4"}, {"smid", "\u2223"}, {"smile", "\u2323"}, {"smt", "\u2AAA"},
    {"smte", "\u2AAC"}, {"smtes", "\u2AAC\uFE00"}, {"softcy", "\u044C"}, {"sol", "/"}, {"solb", "\u29C4"},
    {"solbar", "\u233F"}, {"sopf", "\U0001D564"}, {"spades", "\u2660"}, {"spadesuit", "\u2660"},
    {"spar", "\u2225"}, {"sqcap", "\u2293"}, {"sqcaps", "\u2293\uFE00"}, {"sqcup", "\u2294"},
    {"sqcups", "\u2294\uFE00"}, {"sqsub", "\u228F"}, {"sqsube", "\u2291"}, {"sqsubset", "\u228F"},
    {"sqsubseteq", "\u2291"}, {"sqsup", "\u2290"}, {"sqsupe", "\u2292"}, {"sqsupset", "\u2290"},
    {"sqsupseteq", "\u2292"}, {"squ", "\u25A1"}, {"square", "\u25A1"}, {"squarf", "\u25AA"}, {"squf", "\u25AA"},
    {"srarr", "\u2192"}, {"sscr", "\U0001D4C8"}, {"ssetmn", "\u2216"}, {"ssmile", "\u2323"}, {"sstarf", "\u22C6"},
    {"star", "\u2606"}, {"starf", "\u2605"}, {"straightepsilon", "\u03F5"}, {"straightphi", "\u03D5"},
    {"strns", "\u00AF"}, {"sub", "\u2282"}, {"subE", "\u2AC5"}, {"subdot", "\u2ABD"}, {"sube", "\u2286"},
    {"subedot", "\u2AC3"}, {"submult", "\u2AC1"}, {"subnE", "\u2ACB"}, {"subne", "\u228A"}, {"subplus", "\u2ABF"},
    {"subrarr", "\u2979"}, {"subset", "\u2282"}, {"subseteq", "\u2286"}, {"subseteqq", "\u2AC5"},
    {"subsetneq", "\u228A"}, {"subsetneqq", "\u2ACB"}, {"subsim", "\u2AC7"}, {"subsub", "\u2AD5"},
    {"subsup", "\u2AD3"}, {"succ", "\u227B"}, {"succapprox", "\u2AB8"}, {"succcurlyeq", "\u227D"},
    {"succeq", "\u2AB0"}, {"succnapprox", "\u2ABA"}, {"succneqq", "\u2AB6"}, {"succnsim", "\u22E9"},
    {"succsim", "\u227F"}, {"sum", "\u2211"}, {"sung", "\u266A"}, {"sup", "\u2283"}, {"sup1", "\u00B9"},
    {"sup2", "\u00B2"}, {"sup3", "\u00B3"}, {"supE", "\u2AC6"}, {"supdot", "\u2ABE"}, {"supdsub", "\u2AD8"},
    {"supe", "\u2287"}, {"supedot", "\u2AC4"}, {"suphsol", "\u27C9"}, {"suphsub", "\u2AD7"},
    {"suplarr", "\u297B"}, {"supmult", "\u2AC2"}, {"supnE", "\u2ACC"}, {"supne", "\u228B"}, {"supplus", "\u2AC0"},
    {"supset", "\u2283"}, {"supseteq", "\u2287"}, {"supseteqq", "\u2AC6"}, {"supsetneq", "\u228B"},
    {"supsetneqq", "\u2ACC"}, {"supsim", "\u2AC8"}, {"supsub", "\u2AD4"}, {"supsup", "\u2AD6"},
    {"swArr", "\u21D9"}, {"swarhk", "\u2926"}, {"swarr", "\u2199"}, {"swarrow", "\u2199"}, {"swnwar", "\u292A"},
    {"szlig", "\u00DF"}, {"target", "\u2316"}, {"tau", "\u03C4"}, {"tbrk", "\u23B4"}, {"tcaron", "\u0165"},
    {"tcedil", "\u0163"}, {"tcy", "\u0442"}, {"tdot", "\u20DB"}, {"telrec", "\u2315"}, {"tfr", "\U0001D531"},
    {"there4", "\u2234"}, {"therefore", "\u2234"}, {"theta", "\u03B8"}, {"thetasym", "\u03D1"},
    {"thetav", "\u03D1"}, {"thickapprox", "\u2248"}, {"thicksim", "\u223C"}, {"thinsp", "\u2009"},
    {"thkap", "\u2248"}, {"thksim", "\u223C"}, {"thorn", "\u00FE"}, {"tilde", "\u02DC"}, {"times", "\u00D7"},
    {"timesb", "\u22A0"}, {"timesbar", "\u2A31"}, {"timesd", "\u2A30"}, {"tint", "\u222D"}, {"toea", "\u2928"},
    {"top", "\u22A4"}, {"topbot", "\u2336"}, {"topcir", "\u2AF1"}, {"topf", "\U0001D565"}, {"topfork", "\u2ADA"},
    {"tosa", "\u2929"}, {"tprime", "\u2034"}, {"trade", "\u2122"}, {"triangle", "\u25B5"},
    {"triangledown", "\u25BF"}, {"triangleleft", "\u25C3"}, {"trianglelefteq", "\u22B4"}, {"triangleq", "\u225C"},
    {"triangleright", "\u25B9"}, {"trianglerighteq", "\u22B5"}, {"tridot", "\u25EC"}, {"trie", "\u225C"},
    {"triminus", "\u2A3A"}, {"triplus", "\u2A39"}, {"trisb", "\u29CD"}, {"tritime", "\u2A3B"},
    {"trpezium", "\u23E2"}, {"tscr", "\U0001D4C9"}, {"tscy", "\u0446"}, {"tshcy", "\u045B"}, {"tstrok", "\u0167"},
    {"twixt", "\u226C"}, {"twoheadleftarrow", "\u219E"}, {"twoheadrightarrow", "\u21A0"}, {"uArr", "\u21D1"},
    {"uHar", "\u2963"}, {"uacute", "\u00FA"}, {"uarr", "\u2191"}, {"ubrcy", "\u045E"}, {"ubreve", "\u016D"},
    {"ucirc", "\u00FB"}, {"ucy", "\u0443"}, {"udarr", "\u21C5"}, {"udblac", "\u0171"}, {"udhar", "\u296E"},
    {"ufisht", "\u297E"}, {"ufr", "\U0001D532"}, {"ugrave", "\u00F9"}, {"uharl", "\u21BF"}, {"uharr", "\u21BE"},
    {"uhblk", "\u2580"}, {"ulcorn", "\u231C"}, {"ulcorner", "\u231C"}, {"ulcrop", "\u230F"}, {"ultri", "\u25F8"},
    {"umacr", "\u016B"}, {"uml", "\u00A8"}, {"uogon", "\u0173"}, {"uopf", "\U0001D566"}, {"uparrow", "\u2191"},
    {"updownarrow", "\u2195"}, {"upharpoonleft", "\u21BF"}, {"upharpoonright", "\u21BE"}, {"uplus", "\u228E"},
    {"upsi", "\u03C5"}, {"upsih", "\u03D2"}, {"upsilon", "\u03C5"}, {"upuparrows", "\u21C8"},
    {"urcorn", "\u231D"}, {"urcorner", "\u231D"}, {"urcrop", "\u230E"}, {"uring", "\u016F"}, {"urtri", "\u25F9"},
    {"uscr", "\U0001D4CA"}, {"utdot", "\u22F0"}, {"utilde", "\u0169"}, {"utri", "\u25B5"}, {"utrif", "\u25B4"},
    {"uuarr", "\u21C8"}, {"uuml", "\u00FC"}, {"uwangle", "\u29A7"}, {"vArr", "\u21D5"}, {"vBar", "\u2AE8"},
    {"vBarv", "\u2AE9"}, {"vDash", "\u22A8"}, {"vangrt", "\u299C"}, {"varepsilon", "\u03F5"},
    {"varkappa", "\u03F0"}, {"varnothing", "\u2205"}, {"varphi", "\u03D5"}, {"varpi", "\u03D6"},
    {"varpropto", "\u221D"}, {"varr", "\u2195"}, {"varrho", "\u03F1"}, {"varsigma", "\u03C2"},
    {"varsubsetneq", "\u228A\uFE00"}, {"varsubsetneqq", "\u2ACB\uFE00"}, {"varsupsetneq", "\u228B\uFE00"},
    {"varsupsetneqq", "\u2ACC\uFE00"}, {"vartheta", "\u03D1"}, {"vartriangleleft", "\u22B2"},
    {"vartriangleright", "\u22B3"}, {"vcy", "\u0432"}, {"vdash", "\u22A2"}, {"vee", "\u2228"},
    {"veebar", "\u22BB"}, {"veeeq", "\u225A"}, {"vellip", "\u22EE"}, {"verbar", "|"}, {"vert", "|"},
    {"vfr", "\U0001D533"}, {"vltri", "\u22B2"}, {"vnsub", "\u2282\u20D2"}, {"vnsup", "\u2283\u20D2"},
    {"vopf", "\U0001D567"}, {"vprop", "\u221D"}, {"vrtri", "\u22B3"}, {"vscr", "\U0001D4CB"},
    {"vsubnE", "\u2ACB\uFE00"}, {"vsubne", "\u228A\uFE00"}, {"vsupnE", "\u2ACC\uFE00"},
    {"vsupne", "\u228B\uFE00"}, {"vzigzag", "\u299A"}, {"wcirc", "\u0175"}, {"wedbar", "\u2A5F"},
    {"wedge", "\u2227"}, {"wedgeq", "\u2259"}, {"weierp", "\u2118"}, {"wfr", "\U0001D534"},
    {"wopf", "\U0001D568"}, {"wp", "\u2118"}, {"wr", "\u2240"}, {"wreath", "\u2240"}, {"wscr", "\U0001D4CC"},
    {"xcap", "\u22C2"}, {"xcirc", "\u25EF"}, {"xcup", "\u22C3"}, {"xdtri", "\u25BD"}, {"xfr", "\U0001D535"},
    {"xhArr", "\u27FA"}, {"xharr", "\u27F7"}, {"xi", "\u03BE"}, {"xlArr", "\u27F8"}, {"xlarr", "\u27F5"},
    {"xmap", "\u27FC"}, {"xnis", "\u22FB"}, {"xodot", "\u2A00"}, {"xopf", "\U0001D569"}, {"xoplus", "\u2A01"},
    {"xotime", "\u2A02"}, {"xrArr", "\u27F9"}, {"xrarr", "\u27F6"}, {"xscr", "\U0001D4CD"}, {"xsqcup", "\u2A06"},
    {"xuplus", "\u2A04"}, {"xutri", "\u25B3"}, {"xvee", "\u22C1"}, {"xwedge", "\u22C0"}, {"yacute", "\u00FD"},
    {"yacy", "\u044F"}, {"ycirc", "\u0177"}, {"ycy", "\u044B"}, {"yen", "\u00A5"}, {"yfr", "\U0001D536"},
    {"yicy", "\u0457"}, {"yopf", "\U0001D56A"}, {"yscr", "\U0001D4CE"}, {"yucy", "\u044E"}, {"yuml", "\u00FF"},
    {"zacute", "\u017A"}, {"zcaron", "\u017E"}, {"zcy", "\u0437"}, {"zdot", "\u017C"}, {"zeetrf", "\u2128"},
    {"zeta", "\u03B6"}, {"zfr", "\U0001D537"}, {"zhcy", "\u0436"}, {"zigrarr", "\u21DD"}, {"zopf", "\U0001D56B"},
    {"zscr", "\U0001D4CF"}, {"zwj", "\u200D"}, {"zwnj", "\u200C"},
};

// Looks a name up by binary search, so the table has to stay in byte order: capitals sort before
// small letters and digits before both. An entry put in the wrong place may not be found and can
// hide others from the search. The comparison is case-sensitive, which is why "AMP" and "amp" are
// separate entries, while "Amp" gives nothing.
std::optional<std::string_view> namedEntity(std::string_view name) noexcept {
  // Compares an entry with a bare key, so no NamedEntity has to be built for the lookup.
  const auto byName = [](const NamedEntity& entity, std::string_view key) { return entity.name < key; };
  const auto found = std::lower_bound(std::begin(kNamedEntities), std::end(kNamedEntities), name, byName);
  // lower_bound gives the first entry not less than the name, which for an unknown name is simply
  // its neighbour or the end. Without the equality test "ampx" would be answered with whatever
  // entry follows it.
  if (found == std::end(kNamedEntities) || found->name != name) return std::nullopt;
  // The view points at a literal in the constant table and so stays valid after the call.
  return found->value;
}

// Reads the entity or numeric character reference at `offset` (which holds "&"), appends what it stands for
// and moves `offset` past it. False, with nothing changed, when no valid reference starts there. A numeric
// reference to U+0000, a surrogate or a value beyond U+10FFFF stands for U+FFFD.
bool readEntity(std::string_view text, std::size_t& offset, std::string& out) {
  // Reading goes on with the local `p`; `offset` and `out` are touched only once the whole
  // reference has proved valid. That lets the caller fall back to a literal "&" without undoing
  // anything.
  std::size_t p = offset + 1;
  if (p < text.size() && text[p] == '#') {
    ++p;
    // Both "&#x41;" and "&#X41;" are hexadecimal. The marker is stepped over before the digits are
    // counted, so "&#x;" has no digits and is rejected below.
    const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if (hex) ++p;
    const std::size_t digitsStart = p;
    // The limits also rule out overflow: six hexadecimal digits reach at most 0xFFFFFF and seven
    // decimal digits at most 9999999, both well inside 32 bits. With one digit more, the loop
    // stops on a digit where ";" is required and the reference is refused. Leading zeros count
    // towards the limit.
    const std::size_t maxDigits = hex ? 6 : 7;
    std::uint32_t value = 0;
    while (p < text.size() && p - digitsStart < maxDigits &&
           (hex ? hexValue(text[p]) >= 0 : isASCIIDigit(text[p]))) {
      // Builds the value digit by digit. "&#x41;" gives 4, then 4 * 16 + 1 = 65, the letter "A";
      // "&#42;" gives 4, then 4 * 10 + 2 = 42, an asterisk.
      value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(hex ? hexValue(text[p]) : text[p] - '0');
      ++p;
    }
    // A missing digit or a missing ";" makes this ordinary text. The bounds test has to come
    // before the access, since the text may end right after the digits.
    if (p == digitsStart || p >= text.size() || text[p] != ';') return false;
    // These values are not Unicode scalars that may appear in the text, so they are exchanged
    // before encoding; the output thereby stays well-formed UTF-8 and free of U+0000, as the
    // parser's input was. The reference still counts as read, so "&#0;" shows one replacement
    // character and not its own source.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = Text::replacementCharacter;
    Text::appendScalar(out, value);
    offset = p + 1;
    return true;
  }
  // At this point `p` still stands right after "&", since the "#" branch has returned. The scan is
  // capped so that a long word after an ampersand is not walked to its end; the cap of 32 leaves
  // room for "CounterClockwiseContourIntegral", which has 31 letters.
  const std::size_t nameStart = p;
  while (p < text.size() && p - nameStart < 32 && isASCIIAlphanumeric(text[p])) ++p;
  // Digits may occur inside a name, as in "frac12", but not first. "AT&T" ends without a ";" and
  // "& " has an empty name, so both are refused and keep their ampersand.
  if (p == nameStart || p >= text.size() || text[p] != ';' || !isASCIILetter(text[nameStart])) return false;
  const auto value = namedEntity(text.substr(nameStart, p - nameStart));
  // A well-shaped but unknown name, such as "&foo;", stays as written.
  if (!value) return false;
  out.append(*value);
  // Steps past the ";" as well. In "&lt;" at offset 0, `p` is 3 here and reading goes on at 4.
  offset = p + 1;
  return true;
}

// An address in ASCII: every byte outside the letters, digits and "-_.+!*'(),%#@?=;:/&$~" becomes "%XX".
// Existing escapes stay as they are, so an address already written with escapes is shown unchanged.
std::string normalizedAddress(std::string_view address) {
  // The digits are capitals, so escapes made here read "%C3" and not "%c3". Escapes already
  // present keep the case they had, because "%" and its digits are copied unchanged.
  static constexpr char hex[] = "0123456789ABCDEF";
  // "%" is in this set so that an address that already has escapes is not escaped twice: "a%20b"
  // remains "a%20b" and does not become "a%2520b". Spaces, quotes, brackets, the backslash and the
  // bytes of non-ASCII characters are absent and get encoded.
  static constexpr std::string_view safe = "-_.+!*'(),%#@?=;:/&$~";
  std::string out;
  out.reserve(address.size());
  for (const char c : address) {
    if (isASCIIAlphanumeric(c) || (c != '\0' && safe.find(c) != npos)) {
      out += c;
      continue;
    }
    // The conversion matters because `char` may be signed: 0xC3 would otherwise be negative, and
    // the shift below would index before the table.
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    // The high four bits give the first digit and the low four the second. U+00E9 is the two bytes
    // C3 A9 and becomes "%C3%A9"; a space becomes "%20".
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
  }
  return out;
}

// ---- Inline parser ----
//
// CommonMark's inline algorithm: one pass from left to right builds a list of nodes, with a stack of
// emphasis delimiter runs and a stack of brackets; a closing bracket followed by a valid link tail wraps what
// follows its opener in a link, and emphasis is matched inside each link and finally over the whole text.
// Everything is iterative and every search is bounded or remembered, so no input nests the stack deeply
// or takes quadratic time through code spans, HTML or emphasis.

// Nodes, delimiters and brackets refer to each other by their place in the parser's arrays; -1 is none.
using Index = std::ptrdiff_t;

// Text and code nodes hold characters and have no children; the kinds from emphasis on are
// containers whose text stays empty. There is one root, at index 0.
enum class Kind : std::uint8_t { root, text, code, emphasis, strong, strikethrough, link, image };

// One element of the tree, linked to its parent, its siblings and its first and last child by
// index. Indices stay valid when the node array grows, whereas pointers would not. A node taken
// out of the tree remains in the array, unreachable from the root, so no index is ever reused.
struct Node {
  Kind kind = Kind::text;
  std::string text;         // text and code
  std::string destination;  // link and image, normalised
  Index parent = -1;
  Index first = -1;
  Index last = -1;
  Index prev = -1;
  Index next = -1;
};

// One run of "*", "_" or "~" that may open or close emphasis. Its text node keeps the characters
// not yet used, so the node's text size and `length` have to shrink together. Entries are linked
// into a stack through `prev` and `next`; removal changes only these links, and the entry itself
// stays in the array.
struct Delimiter {
  Index node = -1;
  char character = '*';
  std::size_t length = 0;  // delimiters of the run not used yet
  // Unlike `length`, this is not reduced as delimiters are used; the rule of three and the tilde
  // comparison both depend on the run as it was written.
  std::size_t originalLength = 0;
  bool canOpen = false;
  bool canClose = false;
  Index prev = -1;
  Index next = -1;
};

// An opening "[" or "![" waiting for its "]". Its node holds those characters as text and simply
// stays when no link comes of it.
struct Bracket {
  Index node = -1;
  Index delimiterBelow = -1;  // the top of the delimiter stack when the bracket was read
  bool image = false;
};

// `text.find(needle, from)`, remembering its last answer: a later search from a point between the last start
// and the last hit has the same answer, which keeps repeated searches for an absent closer linear.
class RememberedFind {
 public:
  // The needle is a view, so it must outlive the object; the parser passes string literals.
  explicit RememberedFind(std::string_view needle) : needle_(needle) {}

  // The memory does not include the text itself, so one object may be used with one unchanging
  // text only; the parser passes its whole source each time, not a slice.
  std::size_t find(std::string_view text, std::size_t from) {
    // After a search from 10 that hit at 50, a query from 30 is answered with 50 at once, while
    // one from 51 searches again. If the search from 10 found nothing, a later start cannot find
    // anything either, so the miss is reused for any start from 10 on. An earlier start than 10
    // has to search anew.
    if (searched_ && from >= from_ && (found_ == npos || from <= found_)) return found_;
    searched_ = true;
    from_ = from;
    found_ = text.find(needle_, from);
    return found_;
  }

 private:
  std::string_view needle_;
  bool searched_ = false;
  std::size_t from_ = 0;
  std::size_t found_ = npos;
};

// Parses one source text into a node tree and flattens it. The object holds a view of the source
// and a reference to the offsets, so both must outlive it. Its position, stacks and nodes are not
// reset, so an object serves for one call of `parse`.
class InlineParser {
 public:
  // `literalAmpersands`: sorted offsets of "&" characters that are text and never start a reference.
  InlineParser(std::string_view source, const std::vector<std::size_t>& literalAmpersands)
      : s_(source), literalAmpersands_(literalAmpersands) {
    // The root has to be the first node made: appendLiteral, appendNode and flatten address it as
    // index 0.
    newNode(Kind::root);
  }

  // Picks a reader by the character at the position. Each reader moves the position by at least
  // one byte, which is what makes the loop end. New nodes are added to the root's end; nesting
  // arises later, when closeBracket or matchDelimiters moves finished siblings into a container.
  StyledText parse() {
    while (pos_ < s_.size()) {
      switch (s_[pos_]) {
        case '`': readCodeSpan(); break;
        case '\\': readBackslash(); break;
        case '&': readAmpersand(); break;
        case '<': readAngleBracket(); break;
        case '*':
        case '_':
        case '~': readDelimiterRun(); break;
        case '[': openBracket(false); break;
        // "!" matters only directly before "[", where the two together open an image; elsewhere it
        // is plain text, joined with its neighbours.
        case '!':
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '[') {
            openBracket(true);
          } else {
            appendLiteral("!");
            ++pos_;
          }
          break;
        case ']': closeBracket(); break;
        default: readPlainText(); break;
      }
    }
    // Passing -1 as the bottom takes in the whole remaining stack. Runs inside links were settled
    // when their link was closed, so only those outside remain here, along with runs around
    // brackets that came to nothing.
    processEmphasis(-1);
    return flatten();
  }

 private:
  // This list has to agree with the cases in `parse`. A character with a reader but missing here
  // would be swallowed by readPlainText whenever it follows ordinary text. UTF-8 needs no care,
  // since the bytes of multi-byte characters do not equal any of these ASCII characters.
  static bool isSpecial(char c) noexcept {
    switch (c) {
      case '`': case '\\': case '&': case '<': case '*': case '_': case '~': case '[': case '!': case ']':
        return true;
      default:
        return false;
    }
  }

  // ---- Nodes ----

  Index newNode(Kind kind, std::string text = {}) {
    // Makes the node without placing it in the tree. Adding to the array may move it, so a
    // reference to a node taken before this call must not be used afterwards; keep the index
    // instead.
    Node node;
    node.kind = kind;
    node.text = std::move(text);
    nodes_.push_back(std::move(node));
    return static_cast<Index>(nodes_.size() - 1);
  }

  // Adds the child behind the parent's last one. The child must not be in another list, since its
  // old neighbours are not told; adoptFollowingSiblings therefore unlinks first.
  void appendChild(Index parent, Index child) {
    Node& p = nodes_[static_cast<std::size_t>(parent)];
    Node& c = nodes_[static_cast<std::size_t>(child)];
    c.parent = parent;
    c.prev = p.last;
    c.next = -1;
    // An empty parent has no last child, so the new one becomes its first as well.
    if (p.last != -1)
      nodes_[static_cast<std::size_t>(p.last)].next = child;
    else
      p.first = child;
    p.last = child;
  }

  // The anchor must already have a parent, because that parent's `last` is updated when the anchor
  // was the final child. The root can thus not serve as anchor.
  void insertAfter(Index anchor, Index node) {
    Node& a = nodes_[static_cast<std::size_t>(anchor)];
    Node& n = nodes_[static_cast<std::size_t>(node)];
    n.parent = a.parent;
    n.prev = anchor;
    n.next = a.next;
    if (a.next != -1)
      nodes_[static_cast<std::size_t>(a.next)].prev = node;
    else
      nodes_[static_cast<std::size_t>(a.parent)].last = node;
    a.next = node;
  }

  // Closes the gap between the neighbours or moves the parent's end markers. The node keeps its
  // own children, so a whole subtree can be moved with one call. It must be in the tree, as its
  // parent is looked up without a test.
  void unlink(Index node) {
    Node& n = nodes_[static_cast<std::size_t>(node)];
    Node& parent = nodes_[static_cast<std::size_t>(n.parent)];
    if (n.prev != -1)
      nodes_[static_cast<std::size_t>(n.prev)].next = n.next;
    else
      parent.first = n.next;
    if (n.next != -1)
      nodes_[static_cast<std::size_t>(n.next)].prev = n.prev;
    else
      parent.last = n.prev;
    // With its links cleared the node is ready for appendChild or insertAfter.
    n.parent = n.prev = n.next = -1;
  }

  // Moves the siblings that follow `container`, up to `stop` (excluded; -1 for all), into `container`.
  void adoptFollowingSiblings(Index container, Index stop) {
    // Used with -1 when a link closes, as everything after its opener belongs to it, and with the
    // closer's node for emphasis, which must stay outside the new container.
    Index child = nodes_[static_cast<std::size_t>(container)].next;
    while (child != -1 && child != stop) {
      // The successor has to be read first, since unlink clears it and appendChild then sets it to
      // -1; the loop would otherwise end after one child.
      const Index next = nodes_[static_cast<std::size_t>(child)].next;
      unlink(child);
      appendChild(container, child);
      child = next;
    }
  }

  // Text that is only text joins the previous such node; delimiter runs and brackets get nodes of their own.
  void appendLiteral(std::string_view text) {
    // Joining keeps the node count low when text arrives in small pieces: "a\.b" comes as "a", "."
    // and "b" but makes one node. It is correct only while the mergeable node is the last child of
    // the root, so whatever adds another node there or moves the last one must reset the index.
    if (mergeable_ != -1) {
      nodes_[static_cast<std::size_t>(mergeable_)].text.append(text);
      return;
    }
    const Index node = newNode(Kind::text, std::string(text));
    appendChild(0, node);
    // The fresh node is now the last child, so following literal text may join it.
    mergeable_ = node;
  }

  Index appendNode(Kind kind, std::string text = {}) {
    const Index node = newNode(kind, std::move(text));
    appendChild(0, node);
    // Later text has to come after this node, so it must not join a text node that stands before
    // it. The new node is not offered for joining either: a delimiter's text is shortened from its
    // end during matching, and added characters would be cut off instead.
    mergeable_ = -1;
    return node;
  }

  // ---- Readers, each at pos_ ----

  void readPlainText() {
    // The first byte is taken without a test, which guarantees progress. The scan then stops
    // before the next special character, so ordinary stretches are copied in one piece.
    std::size_t end = pos_ + 1;
    while (end < s_.size() && !isSpecial(s_[end])) ++end;
    appendLiteral(s_.substr(pos_, end - pos_));
    pos_ = end;
  }

  void readBackslash() {
    // A backslash as the last character of the text has nothing to escape and falls through to be
    // shown.
    if (pos_ + 1 < s_.size()) {
      const char next = s_[pos_ + 1];
      if (next == '\n' || next == '\r') {  // a hard line break: the line break stays, the backslash goes
        // Only the backslash is passed over. The line ending is then read as plain text by the
        // next round of the loop, CR and LF alike.
        ++pos_;
        return;
      }
      if (isASCIIPunctuation(next)) {
        // The escaped character goes in as literal text and is skipped by the main loop, so "\*"
        // can neither open nor close emphasis and "\[" opens no bracket.
        appendLiteral(s_.substr(pos_ + 1, 1));
        pos_ += 2;
        return;
      }
    }
    // Before a letter, digit or space the backslash is an ordinary character: "C:\dir" keeps it.
    appendLiteral("\\");
    ++pos_;
  }

  bool isLiteralAmpersand(std::size_t offset) const noexcept {
    // Binary search relies on increasing offsets, which hold because replaceAll records them from
    // left to right. The offsets count bytes in this parser's source; those of another text would
    // protect the wrong ampersands.
    return std::binary_search(literalAmpersands_.begin(), literalAmpersands_.end(), offset);
  }

  // Bytes [start, end) of the source with backslash escapes and references resolved.
  std::string unescaped(std::size_t start, std::size_t end) const {
    // Used for link destinations, whose text does not pass through the main loop. Delimiters,
    // backticks and brackets have no meaning here and are copied as they are.
    std::string out;
    out.reserve(end - start);
    std::size_t p = start;
    while (p < end) {
      const char c = s_[p];
      // An escape is recognised only when its second character still lies inside the range, so the
      // character after the destination cannot be pulled in.
      if (c == '\\' && p + 1 < end && isASCIIPunctuation(s_[p + 1])) {
        out += s_[p + 1];
        p += 2;
      } else if (c == '&' && !isLiteralAmpersand(p) && readEntity(s_.substr(0, end), p, out)) {
        // readEntity has already moved `p` past the ";" and appended the result. It was given the
        // source from its beginning up to `end`, so offsets keep their meaning and a reference
        // cannot reach beyond the destination.
        continue;
      } else {
        out += c;
        ++p;
      }
    }
    return out;
  }

  void readAmpersand() {
    // The reference is decoded into a separate string and then added as literal text.
    // "&#42;a&#42;" therefore shows two asterisks around the letter and makes no emphasis.
    std::string decoded;
    // An ampersand left by "&amp;" is excluded first. From "&amp;lt;" the tidying makes "&lt;"
    // with offset 0 recorded; the "&" is taken as text here, "lt;" follows as plain text, and the
    // reader sees "&lt;". On success readEntity has moved the position itself.
    if (!isLiteralAmpersand(pos_) && readEntity(s_, pos_, decoded)) {
      appendLiteral(decoded);
      return;
    }
    appendLiteral("&");
    ++pos_;
  }

  // Counts from `at` to the end of the run, so an offset in the middle of a run gives the length
  // of the rest.
  std::size_t backtickRunLength(std::size_t at) const noexcept {
    std::size_t end = at;
    while (end < s_.size() && s_[end] == '`') ++end;
    return end - at;
  }

  // The start of the first backtick run of exactly `length` backticks at or after `from`. Every run is
  // indexed once, so a text full of unmatched backticks stays linear.
  std::size_t closingBacktickRun(std::size_t from, std::size_t length) {
    // The index is built at the first code span candidate, so texts without backticks do not pay
    // for it.
    if (!backticksIndexed_) {
      backticksIndexed_ = true;
      for (std::size_t p = s_.find('`'); p != npos; p = s_.find('`', p)) {
        const std::size_t run = backtickRunLength(p);
        backtickRuns_.emplace_back(run, p);
        // Jumps over the whole run, so one entry stands for each complete run and no entry begins
        // inside another.
        p += run;
      }
      // Ordered by length first and start second, all runs of one length lie together in the order
      // of the text. That is the order the pair lookup below needs.
      std::sort(backtickRuns_.begin(), backtickRuns_.end());
    }
    // Finds the first pair not less than (length, from). In "``a`b``" the runs sort as (1, 3), (2,
    // 0), (2, 5). For the opener at 0 the question is (2, 2), which gives (2, 5), so the single
    // backtick at 3 belongs to the content "a`b".
    const auto found = std::lower_bound(backtickRuns_.begin(), backtickRuns_.end(), std::make_pair(length, from));
    // If no run of this length is left, the search lands on a longer one or the end, hence the
    // comparison of the length.
    return found != backtickRuns_.end() && found->first == length ? found->second : npos;
  }

  void readCodeSpan() {
    const std::size_t length = backtickRunLength(pos_);
    const std::size_t contentStart = pos_ + length;
    const std::size_t closer = closingBacktickRun(contentStart, length);
    // The whole run becomes text at once. Advancing by a single backtick would let the rest of the
    // run act as a shorter opener and match something it should not.
    if (closer == npos) {
      appendLiteral(s_.substr(pos_, length));
      pos_ = contentStart;
      return;
    }
    std::string_view content = s_.substr(contentStart, closer - contentStart);
    // One space of padding on each side lets a code span start or end with a backtick. Line breaks stay.
    if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
        content.find_first_not_of(' ') != npos)
      content = content.substr(1, content.size() - 2);
    // The content goes in untouched: escapes, references and emphasis have no meaning in code. A
    // content of spaces alone keeps them all, as the trimming above requires some other character.
    appendNode(Kind::code, std::string(content));
    pos_ = closer + length;
  }

  void readAngleBracket() {
    // Tries an autolink, then inline HTML, and otherwise shows the character. In the last case
    // only the "<" is consumed, so Markdown after it is still read.
    std::size_t end = autolinkEnd();
    if (end != npos) {
      const std::string_view address = s_.substr(pos_ + 1, end - pos_ - 2);
      // A colon settles the kind: the URI form requires one after its scheme, and neither the
      // local part nor the domain of the e-mail form admits one.
      const bool email = address.find(':') == npos;
      const Index link = appendNode(Kind::link);
      // The destination is normalised while the visible text stays as written. The two can thus
      // differ, for example when the address has non-ASCII letters, and flattenLinks will then
      // show both.
      nodes_[static_cast<std::size_t>(link)].destination =
          normalizedAddress(email ? "mailto:" + std::string(address) : std::string(address));
      // The address is added as a finished text node under the link, so characters such as "_" or
      // "*" in it are not read as delimiters.
      const Index text = newNode(Kind::text, std::string(address));
      appendChild(link, text);
      pos_ = end;
      return;
    }
    end = htmlEnd();
    if (end != npos) {
      appendLiteral(s_.substr(pos_, end - pos_));  // inline HTML is shown as written, never interpreted
      pos_ = end;
      return;
    }
    appendLiteral("<");
    ++pos_;
  }

  // The end (past ">") of an autolink "<scheme:...>" or "<local@domain>" at pos_, or npos.
  std::size_t autolinkEnd() const noexcept {
    // Both forms are checked from the same start without changing the position, so a failure costs
    // the caller nothing.
    const std::size_t n = s_.size();
    std::size_t p = pos_ + 1;
    // Absolute URI: a scheme of 2 to 32 characters, ":", then no space, control or angle bracket.
    if (p < n && isASCIILetter(s_[p])) {
      // The loop may count one character more than the 32 allowed, so that an overlong scheme is
      // seen as 33 and refused below instead of being cut to a valid length.
      std::size_t q = p + 1;
      while (q < n && q - p < 33 && (isASCIIAlphanumeric(s_[q]) || s_[q] == '+' || s_[q] == '.' || s_[q] == '-'))
        ++q;
      if (q < n && s_[q] == ':' && q - p >= 2 && q - p <= 32) {
        for (++q; q < n; ++q) {
          const auto c = static_cast<unsigned char>(s_[q]);
          if (c == '>') return q + 1;
          // Ends the URI attempt only; the e-mail attempt below starts over from the character
          // after "<".
          if (c <= 0x20 || c == 0x7F || c == '<') break;
        }
      }
    }
    // E-mail address.
    static constexpr std::string_view localExtra = ".!#$%&'*+/=?^_`{|}~-";
    // Reads the local part from the beginning again. `q` here is a new variable, separate from the
    // one that scanned the scheme.
    std::size_t q = p;
    while (q < n && (isASCIIAlphanumeric(s_[q]) || localExtra.find(s_[q]) != npos)) ++q;
    // Demands at least one character before "@", and "@" itself directly after the local part.
    if (q == p || q >= n || s_[q] != '@') return npos;
    ++q;
    // Reads one domain label a round. A dot must be followed by another label, so "<a@b.>" fails
    // with an empty label, while "<a@b>" is accepted with a single one.
    while (true) {
      const std::size_t labelStart = q;
      while (q < n && q - labelStart < 64 && (isASCIIAlphanumeric(s_[q]) || s_[q] == '-')) ++q;
      const std::size_t label = q - labelStart;
      // The scan stops at 64 characters, enough to notice a label beyond the limit of 63. The test
      // for an empty label has to come first, because `s_[q - 1]` would otherwise be the "@" or
      // the dot before it.
      if (label == 0 || label > 63 || s_[labelStart] == '-' || s_[q - 1] == '-') return npos;
      if (q < n && s_[q] == '>') return q + 1;
      if (q < n && s_[q] == '.') {
        ++q;
        continue;
      }
      return npos;
    }
  }

  std::size_t skipHTMLWhitespace(std::size_t p) const noexcept {
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t' || s_[p] == '\n' || s_[p] == '\r' || s_[p] == '\f')) ++p;
    // Returns `p` itself when there is no white space; openTagEnd uses that equality to find out
    // whether a separator was present.
    return p;
  }

  // The end of an inline HTML tag, comment, processing instruction, declaration or CDATA section at pos_,
  // or npos.
  std::size_t htmlEnd() {
    // Recognises the extent of the markup and nothing more, so that its insides are not read as
    // Markdown: the asterisks in an attribute value make no emphasis. It is not const because the
    // searches for closers record their answers.
    const std::size_t n = s_.size();
    const std::size_t p = pos_ + 1;
    if (p >= n) return npos;
    const std::string_view rest = s_.substr(p);
    if (isASCIILetter(s_[p])) return openTagEnd(p);
    // A closing tag takes a name, optional white space and ">", but no attributes: "</b >" is
    // accepted and "</b x>" is not.
    if (s_[p] == '/') {
      std::size_t q = p + 1;
      if (q >= n || !isASCIILetter(s_[q])) return npos;
      while (q < n && (isASCIIAlphanumeric(s_[q]) || s_[q] == '-')) ++q;
      q = skipHTMLWhitespace(q);
      return q < n && s_[q] == '>' ? q + 1 : npos;
    }
    if (s_[p] == '?') {
      // The search starts after the opening "?", so in "<?>" that one character cannot serve as
      // both opener and closer. The 2 added is the length of "?>".
      const std::size_t end = processingEnd_.find(s_, p + 1);
      return end == npos ? npos : end + 2;
    }
    if (rest.starts_with("!--")) {
      // `body` is the place after "<!--". "<!-->" and "<!--->" are complete comments in themselves
      // and are tested first, since the search for "-->" from here would miss their closers and
      // run on to some later one.
      const std::size_t body = p + 3;
      if (s_.substr(body).starts_with(">")) return body + 1;
      if (s_.substr(body).starts_with("->")) return body + 2;
      const std::size_t end = commentEnd_.find(s_, body);
      return end == npos ? npos : end + 3;
    }
    if (rest.starts_with("![CDATA[")) {
      // The opener "![CDATA[" has eight characters, and the closer three.
      const std::size_t end = cdataEnd_.find(s_, p + 8);
      return end == npos ? npos : end + 3;
    }
    if (rest.size() >= 2 && rest[0] == '!' && isASCIILetter(rest[1])) {
      // A declaration, such as a doctype, ends at the first ">", even one inside quotes.
      const std::size_t end = declarationEnd_.find(s_, p + 2);
      return end == npos ? npos : end + 1;
    }
    return npos;
  }

  // `p` is at the first letter of the tag name, which the caller has checked. The result is the
  // offset past ">", or npos if anything does not fit the form of a tag; the text is then shown
  // with its "<" as a plain character.
  std::size_t openTagEnd(std::size_t p) {
    const std::size_t n = s_.size();
    std::size_t q = p + 1;
    while (q < n && (isASCIIAlphanumeric(s_[q]) || s_[q] == '-')) ++q;
    while (true) {
      const std::size_t spaced = skipHTMLWhitespace(q);
      // An attribute must be separated from what comes before by white space and begin with a
      // letter, "_" or ":". If one of these fails, the attributes are over and only "/" and ">"
      // may follow.
      if (spaced == q || spaced >= n || !(isASCIILetter(s_[spaced]) || s_[spaced] == '_' || s_[spaced] == ':')) {
        q = spaced;
        break;
      }
      q = spaced + 1;
      while (q < n && (isASCIIAlphanumeric(s_[q]) || s_[q] == '_' || s_[q] == '.' || s_[q] == ':' || s_[q] == '-'))
        ++q;
      std::size_t value = skipHTMLWhitespace(q);
      // An attribute without a value. `q` stays at the end of the name, not after the white space,
      // so the next round finds that white space as the separator: in "<input a b>" the blank
      // after "a" is needed again to admit "b".
      if (value >= n || s_[value] != '=') continue;
      value = skipHTMLWhitespace(value + 1);
      if (value >= n) return npos;
      if (s_[value] == '"' || s_[value] == '\'') {
        // The value runs to the next quote of the same kind, so a ">" or the other quote inside it
        // does not end the tag. Each kind of quote has its own remembered search, as the answers
        // differ.
        const std::size_t close = (s_[value] == '"' ? doubleQuote_ : singleQuote_).find(s_, value + 1);
        if (close == npos) return npos;
        q = close + 1;
      } else {
        // An unquoted value ends at white space or at one of these characters and must not be
        // empty, so "<a b=>" is not a tag.
        static constexpr std::string_view notUnquoted = " \t\n\r\f\"'=<>`";
        q = value;
        while (q < n && notUnquoted.find(s_[q]) == npos) ++q;
        if (q == value) return npos;
      }
    }
    // Admits the "/" of a self-closing tag, which must then be followed directly by ">".
    if (q < n && s_[q] == '/') ++q;
    return q < n && s_[q] == '>' ? q + 1 : npos;
  }

  // Reads a run of equal characters and decides from its two neighbours whether it may open or
  // close emphasis. The matching comes later, in processEmphasis, when the runs that follow are
  // known.
  void readDelimiterRun() {
    const char c = s_[pos_];
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] == c) ++pos_;
    const std::size_t length = pos_ - start;
    const std::string_view run = s_.substr(start, length);
    if (c == '~' && length > 2) {  // only one or two tildes strike through
      // Such a run takes no part in matching, so it may join the surrounding text like any other
      // literal.
      appendLiteral(run);
      return;
    }
    // The neighbours are taken from the source, not from decoded text: in front of an escaped
    // asterisk the neighbour is the backslash, which counts as punctuation.
    const char32_t before = scalarBefore(s_, start);
    const char32_t after = scalarAt(s_, pos_);
    const bool spaceBefore = isDelimiterWhitespace(before);
    const bool spaceAfter = isDelimiterWhitespace(after);
    const bool punctuationBefore = isDelimiterPunctuation(before);
    const bool punctuationAfter = isDelimiterPunctuation(after);
    // Left-flanking means the run leans on the text to its right, right-flanking on the text to
    // its left. In "a *b* c" the first run has a space before and "b" after, so it is
    // left-flanking only and opens; the second is the mirror image and closes. In "a * b" there
    // are spaces on both sides and the run is neither.
    const bool leftFlanking = !spaceAfter && (!punctuationAfter || spaceBefore || punctuationBefore);
    const bool rightFlanking = !spaceBefore && (!punctuationBefore || spaceAfter || punctuationAfter);
    bool canOpen = leftFlanking;
    bool canClose = rightFlanking;
    // In "snake_case" the run has letters on both sides and is flanking both ways; without
    // punctuation beside it both answers become false, and the underscore stays text. The same
    // place with "*" could open and close.
    if (c == '_') {  // no emphasis inside words with underscores
      canOpen = leftFlanking && (!rightFlanking || punctuationBefore);
      canClose = rightFlanking && (!leftFlanking || punctuationAfter);
    }
    const Index node = appendNode(Kind::text, std::string(run));
    // The node is already in the tree, so a run that can do nothing shows as written and needs no
    // place on the stack.
    if (!canOpen && !canClose) return;
    Delimiter delimiter;
    delimiter.node = node;
    delimiter.character = c;
    // Both lengths start equal; matching then lowers `length` and leaves the other.
    delimiter.length = delimiter.originalLength = length;
    delimiter.canOpen = canOpen;
    delimiter.canClose = canClose;
    delimiter.prev = topDelimiter_;
    delimiters_.push_back(delimiter);
    const Index index = static_cast<Index>(delimiters_.size() - 1);
    // Joins the former top to the new entry, so the stack can be walked upwards from opener to
    // closer as well as down.
    if (topDelimiter_ != -1) delimiters_[static_cast<std::size_t>(topDelimiter_)].next = index;
    topDelimiter_ = index;
  }

  void openBracket(bool image) {
    const std::size_t length = image ? 2 : 1;
    // The bracket gets a text node of its own, so that closeBracket can remove exactly these
    // characters if a link comes of it, and use the node as the mark from which the link's content
    // begins.
    const Index node = appendNode(Kind::text, std::string(s_.substr(pos_, length)));
    // Remembering the top of the delimiter stack lets closeBracket settle the emphasis inside the
    // brackets and leave earlier runs alone.
    brackets_.push_back(Bracket{node, topDelimiter_, image});
    pos_ += length;
  }

  void popBracket() {
    brackets_.pop_back();
    // The count of inactive brackets must not exceed the stack, or a bracket opened later would
    // land in the inactive part. With two inactive brackets and one popped, it falls from 2 to 1.
    inactiveLinkBrackets_ = std::min(inactiveLinkBrackets_, brackets_.size());
  }

  void closeBracket() {
    // The "]" is consumed first, so the position is already where a link tail has to begin and the
    // text branches below need no step of their own.
    ++pos_;
    if (brackets_.empty()) {
      appendLiteral("]");
      return;
    }
    // A copy, because popBracket destroys the element while its fields are still wanted.
    const Bracket opener = brackets_.back();
    // Links never nest: once a link is made, the "[" openers before it can no longer make one.
    const bool active = opener.image || brackets_.size() - 1 >= inactiveLinkBrackets_;
    std::optional<std::pair<std::string, std::size_t>> tail;
    if (active) tail = linkTail(pos_);
    // Without a tail, both brackets stay as text, and delimiter runs between them remain on the
    // stack, free to match with runs outside. The opener is popped, so a later "]" goes to the
    // next bracket out.
    if (!tail) {
      popBracket();
      appendLiteral("]");
      return;
    }
    // Moves past the ")" of the tail. The tail is judged from the source, so none of it has
    // entered the tree yet.
    pos_ = tail->second;
    const Index link = newNode(opener.image ? Kind::image : Kind::link);
    nodes_[static_cast<std::size_t>(link)].destination = normalizedAddress(tail->first);
    // The link is put right after the opener's node and takes in all that follows, which is just
    // the content read since. Then the opener's own characters can go. The order matters: the
    // opener's place is what tells where the link belongs.
    insertAfter(opener.node, link);
    adoptFollowingSiblings(link, -1);
    unlink(opener.node);
    // The last text node may now lie inside the link. Text after the link would otherwise be
    // joined to it and become part of the link.
    mergeable_ = -1;
    // Matches the runs inside the link and drops those left over, so no emphasis can begin inside
    // a link and end outside it. "*a [b*](u)" therefore leaves both asterisks as text.
    processEmphasis(opener.delimiterBelow);
    popBracket();
    // After a link, the openers still on the stack enclose it and must not make links themselves.
    // In "[a [b](u) c](v)" the inner link leaves one bracket and sets the count to 1; at the outer
    // "]" the index 0 is below 1, so that bracket stays text. Images set nothing, so an image may
    // lie inside a link.
    if (!opener.image) inactiveLinkBrackets_ = brackets_.size();
  }

  // Spaces and tabs with at most one line ending among them.
  std::size_t skipSpacesAndLineEnding(std::size_t p) const noexcept {
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
    // CR followed by LF counts as one line ending. A second line ending is not consumed, so a
    // blank line inside the tail makes the check that follows fail.
    if (p < s_.size() && s_[p] == '\r') {
      ++p;
      if (p < s_.size() && s_[p] == '\n') ++p;
    } else if (p < s_.size() && s_[p] == '\n') {
      ++p;
    }
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
    return p;
  }

  // After "]": "(", an optional destination (bare with balanced parentheses, or between angle brackets), an
  // optional title in double quotes, single quotes or parentheses, and ")". Gives the destination with its
  // escapes resolved and the offset past ")".
  std::optional<std::pair<std::string, std::size_t>> linkTail(std::size_t p) const {
    const std::size_t n = s_.size();
    // The "(" must follow "]" directly; "[a] (b)" is no link. Since nothing is changed on failure,
    // the text is simply read on from here.
    if (p >= n || s_[p] != '(') return std::nullopt;
    p = skipSpacesAndLineEnding(p + 1);
    std::size_t destinationStart = p;
    std::size_t destinationEnd = p;
    if (p < n && s_[p] == '<') {
      const std::size_t start = p + 1;
      for (p = start;; ++p) {
        // The form in angle brackets may hold spaces but no line ending and no second "<". Once it
        // has begun there is no return to the bare form, so an unclosed "<" gives up the link.
        if (p >= n || s_[p] == '\n' || s_[p] == '\r' || s_[p] == '<') return std::nullopt;
        if (s_[p] == '>') break;
        // Steps over the escaped character, so "\>" does not end the destination. The escape
        // itself is resolved later by unescaped.
        if (s_[p] == '\\' && p + 1 < n && isASCIIPunctuation(s_[p + 1])) ++p;
      }
      destinationStart = start;
      destinationEnd = p;
      ++p;
    } else {
      const std::size_t start = p;
      // Counts open parentheses so that a balanced pair can belong to the address. In "(a(b)c)"
      // the depth goes to 1 and back to 0, and the last ")" at depth 0 ends the destination
      // "a(b)c". An escaped parenthesis is skipped and does not count.
      int depth = 0;
      while (p < n) {
        const auto c = static_cast<unsigned char>(s_[p]);
        if (c == '\\' && p + 1 < n && isASCIIPunctuation(s_[p + 1])) {
          p += 2;
          continue;
        }
        if (c <= 0x20 || c == 0x7F) break;
        if (c == '(') {
          // Nesting deeper than 32 is no link at all.
          if (++depth > 32) return std::nullopt;
        } else if (c == ')') {
          if (depth == 0) break;
          --depth;
        }
        ++p;
      }
      // A space or the end of the text inside an open parenthesis leaves the depth above zero:
      // "(a(b c)" stops at the space with depth 1 and is refused.
      if (depth != 0) return std::nullopt;
      destinationStart = start;
      destinationEnd = p;
    }
    // Kept to tell whether white space stood between destination and title. A title has to be set
    // off: in "(<a>"t")" the quote follows at once, so it is not taken as a title and the check
    // for ")" fails.
    const std::size_t afterDestination = p;
    p = skipSpacesAndLineEnding(p);
    if (p < n && p > afterDestination && (s_[p] == '"' || s_[p] == '\'' || s_[p] == '(')) {
      // A title in parentheses closes with the other character, the quoted forms with the same
      // one.
      const char close = s_[p] == '(' ? ')' : s_[p];
      std::size_t q = p + 1;
      while (q < n && s_[q] != close) {
        if (s_[q] == '\\' && q + 1 < n && isASCIIPunctuation(s_[q + 1])) {
          q += 2;
          continue;
        }
        // A title in parentheses cannot contain a bare "(", only an escaped one.
        if (close == ')' && s_[q] == '(') return std::nullopt;
        ++q;
      }
      // An unclosed title undoes the whole link, including its valid destination.
      if (q >= n) return std::nullopt;
      p = skipSpacesAndLineEnding(q + 1);
    }
    if (p >= n || s_[p] != ')') return std::nullopt;
    // The title is checked for form and then dropped; just the address and the end offset are
    // returned. "[a]()" passes with an empty destination, for which flatten sets no link.
    return std::make_pair(unescaped(destinationStart, destinationEnd), p + 1);
  }

  // ---- Emphasis ----

  void removeDelimiter(Index index) {
    // Takes the entry out of the chain but leaves its own `prev` and `next` as they were. The text
    // node is not touched, so a run dropped without a match still shows its characters.
    const Delimiter& d = delimiters_[static_cast<std::size_t>(index)];
    if (d.prev != -1) delimiters_[static_cast<std::size_t>(d.prev)].next = d.next;
    if (d.next != -1) delimiters_[static_cast<std::size_t>(d.next)].prev = d.prev;
    // Keeps the top valid, as openBracket records it and new runs are linked to it.
    if (topDelimiter_ == index) topDelimiter_ = d.prev;
  }

  // Wraps what lies between a matched opener and closer in an emphasis, strong or strikethrough node and
  // gives the closer to look at next.
  Index matchDelimiters(Index openerIndex, Index closerIndex) {
    // These references hold through the whole method, since no delimiter is added while matching;
    // the same is not true of nodes.
    Delimiter& opener = delimiters_[static_cast<std::size_t>(openerIndex)];
    Delimiter& closer = delimiters_[static_cast<std::size_t>(closerIndex)];
    const bool tilde = closer.character == '~';
    // Tilde runs are used whole, as only equal lengths are matched. Otherwise two are taken when
    // both sides have them, else one. For "***a***" the first round takes two and makes strong;
    // one is left on each side, the closer is looked at again, and the second round wraps the
    // strong node in emphasis.
    const std::size_t used = tilde ? closer.length : (closer.length >= 2 && opener.length >= 2 ? 2 : 1);
    opener.length -= used;
    closer.length -= used;
    std::string& openerText = nodes_[static_cast<std::size_t>(opener.node)].text;
    // Cuts the used characters from the text node as well, so what remains visible equals
    // `length`. All characters of a run are alike, so it does not matter that the end is cut on
    // both sides.
    openerText.resize(openerText.size() - used);
    std::string& closerText = nodes_[static_cast<std::size_t>(closer.node)].text;
    closerText.resize(closerText.size() - used);

    // newNode may move the node array, so openerText and closerText must not be used from here on.
    const Index container = newNode(tilde ? Kind::strikethrough : used == 2 ? Kind::strong : Kind::emphasis);
    insertAfter(opener.node, container);
    // The closer's node stops the adoption and stays outside. Containers made by earlier matches
    // between the two move in whole, which is how nesting arises.
    adoptFollowingSiblings(container, closer.node);

    // Runs between the matched pair had no partner inside it and may not match across its border,
    // so they leave the stack. Their text is already in the container.
    for (Index d = closer.prev; d != openerIndex && d != -1;) {
      const Index prev = delimiters_[static_cast<std::size_t>(d)].prev;
      removeDelimiter(d);
      d = prev;
    }
    // An opener with characters left stays on the stack in front of the new container and can
    // match again.
    if (opener.length == 0) {
      unlink(opener.node);
      removeDelimiter(openerIndex);
    }
    if (closer.length == 0) {
      // Read before the removal, so the caller can go on with the run above.
      const Index next = closer.next;
      unlink(closer.node);
      removeDelimiter(closerIndex);
      return next;
    }
    // The same closer still has delimiters and looks for another opener further down.
    return closerIndex;
  }

  // Matches the runs above `stackBottom` from left to right, each closer with its nearest fitting
  // opener, and then empties that part of the stack. The bottom entry itself is not touched; -1
  // means there is none.
  void processEmphasis(Index stackBottom) {
    Index closer = topDelimiter_;
    // No run was read since the bottom was recorded, so there is nothing to match.
    if (closer == stackBottom) return;
    // Walks down to the lowest run above the bottom, since closers have to be taken in the order
    // of the text for inner pairs to be matched first.
    while (closer != -1 && delimiters_[static_cast<std::size_t>(closer)].prev != stackBottom)
      closer = delimiters_[static_cast<std::size_t>(closer)].prev;

    // Where the search for an opener may stop, by delimiter character, whether the closer can also open, and
    // the closer's length modulo 3 (for tildes: its length); only an optimisation.
    std::array<std::array<std::array<Index, 3>, 2>, 3> openersBottom{};
    // The array starts as zeros, but 0 is the index of a real delimiter, so the limits have to be
    // set to the bottom explicitly.
    for (auto& byCharacter : openersBottom)
      for (auto& byOpening : byCharacter) byOpening.fill(stackBottom);

    while (closer != -1) {
      const Delimiter& c = delimiters_[static_cast<std::size_t>(closer)];
      // A run that can only open is left on the stack as a candidate for closers to come.
      if (!c.canClose) {
        closer = c.next;
        continue;
      }
      // Each kind of closer has its own limit, because an opener that fails for one may fit
      // another. Tildes come with length 1 or 2 alone, so the remainder by 3 keeps those two
      // apart, and whether they can open plays no part.
      const bool tilde = c.character == '~';
      Index& bottom = openersBottom[c.character == '*' ? 0 : c.character == '_' ? 1 : 2][tilde ? 0 : c.canOpen ? 1 : 0]
                                 [c.originalLength % 3];
      Index opener = c.prev;
      bool found = false;
      // Goes down from the closer, so the nearest fitting opener wins. It halts at the limit noted
      // for this kind of closer, below which the search has already failed.
      while (opener != -1 && opener != stackBottom && opener != bottom) {
        const Delimiter& o = delimiters_[static_cast<std::size_t>(opener)];
        if (o.canOpen && o.character == c.character) {
          if (tilde) {
            // One tilde pairs with one and two with two; "~a~~" stays text.
            found = o.originalLength == c.originalLength;
          } else {
            // The rule of three: a run that can both open and close matches only if the lengths do not add
            // up to a multiple of three, unless both are multiples of three.
            const bool oddMatch = (c.canOpen || o.canClose) && c.originalLength % 3 != 0 &&
                                  (o.originalLength + c.originalLength) % 3 == 0;
            // In "*foo**bar*" the run "**" can open and close, and 1 + 2 = 3, so it may not close
            // the first "*". The last "*" passes over "**" for the same reason and then matches
            // the first, as neither of these two works both ways. The result is emphasis around
            // "foo**bar".
            found = !oddMatch;
          }
          if (found) break;
        }
        opener = o.prev;
      }
      if (found) {
        // The result is either this closer again, if it has delimiters left, or the next run; the
        // `c` reference must be fetched anew, which the loop does.
        closer = matchDelimiters(opener, closer);
        continue;
      }
      const Index next = c.next;
      // Nothing from here down fitted, so later closers of the same kind may stop at this entry.
      // This bound is what keeps long rows of unmatched runs from being searched again and again.
      bottom = c.prev;
      // A run that cannot open either has no further use. One that can open stays, because a later
      // closer may match it.
      if (!c.canOpen) removeDelimiter(closer);
      closer = next;
    }
    while (topDelimiter_ != -1 && topDelimiter_ != stackBottom) removeDelimiter(topDelimiter_);
  }

  // ---- Output ----

  StyledText flatten() const {
    // Walks the tree in reading order with a stack of its own, so deep nesting uses heap and not
    // call stack. Every child receives a copy of its parent's attributes and adds its own, so
    // styles add up on the way down.
    StyledText out;
    out.text.reserve(s_.size());
    struct Frame {
      Index node;
      TextAttributes attributes;
    };
    std::vector<Frame> stack;
    const auto pushChildren = [&](Index parent, const TextAttributes& attributes) {
      // Pushed from last to first, so that the first child is on top and gets popped first; the
      // output would otherwise come out reversed.
      for (Index child = nodes_[static_cast<std::size_t>(parent)].last; child != -1;
           child = nodes_[static_cast<std::size_t>(child)].prev)
        stack.push_back(Frame{child, attributes});
    };
    // Begins with the root's children, so the root itself is never on the stack; its case in the
    // switch just completes the list of kinds.
    pushChildren(0, TextAttributes{});
    while (!stack.empty()) {
      Frame frame = std::move(stack.back());
      stack.pop_back();
      const Node& node = nodes_[static_cast<std::size_t>(frame.node)];
      TextAttributes& a = frame.attributes;
      switch (node.kind) {
        case Kind::root:
        case Kind::text: out.append(node.text, a); continue;
        // Code is a leaf: its text is written here and `continue` skips the pushing of children,
        // as for plain text.
        case Kind::code: a.code = true; out.append(node.text, a); continue;
        case Kind::emphasis: a.emphasis = true; break;
        case Kind::strong: a.strong = true; break;
        case Kind::strikethrough: a.strikethrough = true; break;
        // The outermost link or image holds: its address is the one the text stands for. An empty address
        // makes no link.
        case Kind::link:
          if (!a.link && !node.destination.empty()) a.link = node.destination;
          break;
        case Kind::image:
          if (!a.imageURL && !node.destination.empty()) a.imageURL = node.destination;
          break;
      }
      // The attributes now include this container's own and are passed to its children. `a` refers
      // to the local frame, which the growth of the stack does not move.
      pushChildren(frame.node, a);
    }
    return out;
  }

  // The whole source; offsets in the parser and in the literal ampersand list all count bytes from
  // its start.
  std::string_view s_;
  const std::vector<std::size_t>& literalAmpersands_;
  std::size_t pos_ = 0;
  std::vector<Node> nodes_;
  // The root's last child if it is plain text that may still grow, otherwise -1.
  Index mergeable_ = -1;

  std::vector<Delimiter> delimiters_;
  // The stack's top as an index into the array; removed entries remain in the array, so its size
  // says nothing about the stack.
  Index topDelimiter_ = -1;
  std::vector<Bracket> brackets_;
  std::size_t inactiveLinkBrackets_ = 0;  // brackets_[0 ..< this] can no longer make links

  bool backticksIndexed_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> backtickRuns_;  // (length, start), sorted

  // One search memory for each closer, since an answer for one string means nothing for another.
  // They live as long as the parser, so repeated unfinished openers such as "<!--" share a single
  // failed search.
  RememberedFind commentEnd_{"-->"};
  RememberedFind processingEnd_{"?>"};
  RememberedFind cdataEnd_{"]]>"};
  RememberedFind declarationEnd_{">"};
  RememberedFind doubleQuote_{"\""};
  RememberedFind singleQuote_{"'"};
};

// ---- Rendering ----

// `text` with every `from` replaced by `to`; the offset in the result of each replacement is added to
// `offsets` when given.
void replaceAll(std::string& text, std::string_view from, std::string_view to,
                std::vector<std::size_t>* offsets = nullptr) {
  // With no match, neither the text nor the offsets are changed and nothing is copied.
  std::size_t p = text.find(from);
  if (p == npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // Searches the old text and goes on behind each match, so what was put in is not searched again
  // and matches do not overlap.
  for (; p != npos; p = text.find(from, p + from.size())) {
    out.append(text, copied, p - copied);
    // The size of the output before the replacement is added is its offset in the result. For
    // "a&amp;b&amp;" the offsets are 1 and 3, and the result is "a&b&".
    if (offsets != nullptr) offsets->push_back(out.size());
    out.append(to);
    copied = p + from.size();
  }
  // Adds the rest behind the last match, which may be empty.
  out.append(text, copied);
  text = std::move(out);
}

// Well-formed UTF-8 without U+0000, the only text the parser reads.
std::string sanitized(std::string_view text) {
  // Cleaning comes first because scalarBefore and scalarAt rely on well-formed UTF-8 when they
  // look at the neighbours of a run.
  std::string clean = Text::decodeUTF8Lossy(text);
  // The length is given explicitly: a view made from the bare literal would end at the zero byte
  // and be empty. The three bytes put in are U+FFFD in UTF-8.
  replaceAll(clean, std::string_view("\0", 1), "\xEF\xBF\xBD");
  return clean;
}

// The offsets belong to exactly this text. A change that shifts bytes after they were recorded
// would make them point at other characters.
struct TidiedText {
  std::string text;
  std::vector<std::size_t> literalAmpersands;  // the "&" that stood for "&amp;", in order
};

// HTML line breaks and five entities that models write into Markdown, replaced before parsing. "&amp;" goes
// last and its "&" is kept from starting a reference, so an escaped entity is unescaped once only: "&amp;lt;"
// shows as "&lt;".
TidiedText tidyHTMLBreaks(std::string text) {
  // Compiled once, at the first call, and shared by later ones. It accepts "<br>", "<br/>" and
  // "<br />" in either case.
  static const Regex lineBreakTag(R"(<br\s*/?>)", Regex::Options{.caseInsensitive = true});
  // The expression converts the whole text to UTF-16 and back; most replies have no "<br" to find.
  bool mayHaveTag = false;
  // Looks for "<" followed by "br" in either case and stops at the first hit. It may say yes to
  // something the expression then leaves alone, but it misses nothing the expression would match,
  // so skipping is correct.
  for (std::size_t p = text.find('<'); p != npos && !mayHaveTag; p = text.find('<', p + 1))
    mayHaveTag = p + 2 < text.size() && (text[p + 1] == 'b' || text[p + 1] == 'B') &&
                 (text[p + 2] == 'r' || text[p + 2] == 'R');
  TidiedText tidied;
  // In the second branch the text is moved, not copied; `text` must not be read after this line.
  tidied.text = mayHaveTag ? lineBreakTag.replacingMatches(text, "\n") : std::move(text);
  // The entity becomes an ordinary space here, unlike in parseInline, where the parser's own table
  // gives the no-break space U+00A0.
  replaceAll(tidied.text, "&nbsp;", " ");
  // Replaced before parsing, so the result can act as markup: "&lt;br&gt;" becomes "<br>" after
  // the line break step has passed and is shown as that text.
  replaceAll(tidied.text, "&lt;", "<");
  replaceAll(tidied.text, "&gt;", ">");
  replaceAll(tidied.text, "&quot;", "\"");
  // Being the last replacement, it records offsets in the final text; any replacement after it
  // would shift them.
  replaceAll(tidied.text, "&amp;", "&", &tidied.literalAmpersands);
  return tidied;
}

// Each link and image becomes its text followed by " (address)", unless the text is the address itself.
// An image inside a link shows both: its own address first, then the link's.
StyledText flattenLinks(const StyledText& parsed) {
  // Works run by run and copies each run's text with its style, but without the link and image
  // attributes. In the output an address is therefore visible text and nothing that can be
  // clicked.
  StyledText out;
  out.text.reserve(parsed.text.size() + parsed.text.size() / 4);
  for (const StyledRun& run : parsed.runs) {
    TextAttributes attributes = run.attributes;
    const std::optional<std::string> image = std::move(attributes.imageURL);
    const std::optional<std::string> link = std::move(attributes.link);
    // Moving out of an optional leaves it engaged with an emptied string, so both have to be
    // reset; the output would otherwise carry links with meaningless addresses.
    attributes.imageURL.reset();
    attributes.link.reset();
    const std::string_view text = parsed.slice(run);
    out.append(text, attributes);
    for (const std::optional<std::string>& address : {image, link}) {
      if (!address || text == *address) continue;
      // The brackets and the address take the run's remaining style, so bold link text is followed
      // by a bold address.
      out.append(" (", attributes);
      out.append(*address, attributes);
      out.append(")", attributes);
    }
  }
  return out;
}

// Converts the UTF-16 offsets of regular-expression matches, taken in increasing order, to UTF-8 offsets.
class UTF16Cursor {
 public:
  // Keeps a view, so the text must outlive the cursor and not change.
  explicit UTF16Cursor(std::string_view text) : text_(text) {}

  // Walks forward from where the last call stopped, which makes a series of calls linear but means
  // that a smaller offset than before would get the current position. A scalar above U+FFFF takes
  // two UTF-16 units: if a text begins with U+1F600, the UTF-16 offset 2 corresponds to byte 4. An
  // offset past the end gives the size of the text.
  std::size_t byteOffset(std::size_t utf16Offset) noexcept {
    while (units_ < utf16Offset && bytes_ < text_.size()) units_ += Text::nextScalar(text_, bytes_) > 0xFFFF ? 2 : 1;
    return bytes_;
  }

 private:
  std::string_view text_;
  std::size_t bytes_ = 0;
  std::size_t units_ = 0;
};

}  // namespace

// Leaves out the tidying and the writing out of addresses, so links and images are still
// attributes of the runs. Nothing is caught here.
StyledText parseInline(std::string_view markdown) {
  const std::string source = sanitized(markdown);
  // No ampersand was put in by tidying, so each "&" may start a reference. The empty list is a
  // named variable because the parser keeps a reference to it.
  const std::vector<std::size_t> noLiteralAmpersands;
  return InlineParser(source, noLiteralAmpersands).parse();
}

StyledText render(std::string_view markdown) {
  std::string source = sanitized(markdown);
  TidiedText tidied;
  try {
    // The function gets a copy, as `source` is still needed if it throws. The text then appears
    // with its Markdown characters visible, which loses the formatting but none of the content.
    tidied = tidyHTMLBreaks(source);
  } catch (const RegexError&) {
    return StyledText::plain(std::move(source));
  } catch (const std::length_error&) {  // beyond what ICU's strings hold: gigabytes
    return StyledText::plain(std::move(source));
  }
  // A text the parser gives up on is shown plain, as tidied.
  try {
    // The parser views `tidied` and the result owns its strings, so the temporary parser can go at
    // the end of the statement.
    return flattenLinks(InlineParser(tidied.text, tidied.literalAmpersands).parse());
  } catch (const RegexError&) {
  } catch (const std::length_error&) {
  }
  // Reached only after an exception above; the parser merely reads `tidied`, so moving its text
  // out here is still valid.
  return StyledText::plain(std::move(tidied.text));
}

// Page references are looked for in the rendered text, not in the Markdown. The parser leaves
// "[[Name]]" as text because no "(" follows its brackets.
StyledText renderWithPageLinks(std::string_view markdown) {
  StyledText rendered = render(markdown);
  // Most work is avoided for text without "[[", where the expression could not match and the
  // conversions would be wasted.
  if (rendered.text.find("[[") == npos) return rendered;
  // Group 1 is the page name, group 2 the optional label after "|", each of 1 to 120 characters
  // without brackets or line feeds. The name cannot contain "|", so the first bar separates the
  // two.
  static const Regex pageReference(R"(\[\[([^\[\]\n|]{1,120})(?:\|([^\[\]\n]{1,120}))?\]\])");
  try {
    StyledText out;
    out.text.reserve(rendered.text.size());
    // Matches come with UTF-16 offsets, whereas the text is UTF-8; one cursor serves all matches
    // since they arrive in order.
    UTF16Cursor cursor(rendered.text);
    std::size_t copied = 0;
    for (const Regex::Match& match : pageReference.allMatches(rendered.text)) {
      std::string target = Text::trimWhitespace(match.text(1));
      // A name of white space alone makes no link. `copied` is not moved, so the reference is
      // copied later, brackets included, with the text around it.
      if (target.empty()) continue;
      // The start has to be converted before the end, because the cursor only goes forward.
      const std::size_t begin = cursor.byteOffset(match.range().location);
      const std::size_t end = cursor.byteOffset(match.range().end());
      // Copies the stretch since the last reference together with its styles.
      out.append(rendered, copied, begin);
      // Takes the style at the first bracket, so a reference inside bold text stays bold; only the
      // link is added.
      TextAttributes attributes = rendered.attributesAt(begin);
      // Encoding the name lets pageName get it back whatever characters it has. For "[[My
      // page|here]]" the address is the scheme, a colon and the encoded "My page".
      attributes.link = std::string(pageLinkScheme) + ":" + Text::percentEncode(target);
      // Shows the label if there is one, otherwise the trimmed name; the double brackets and the
      // bar disappear.
      out.append(match.range(2).found() ? match.text(2) : target, attributes);
      copied = end;
    }
    // Adds what follows the last reference, or the whole text if no reference was accepted.
    out.append(rendered, copied, rendered.text.size());
    return out;
  } catch (const RegexError&) {
  } catch (const std::length_error&) {
  }
  // The new text is built apart from `rendered`, so after an exception the rendering without page
  // links is still whole.
  return rendered;
}

// The inverse of the address made in renderWithPageLinks. Anything that lacks the prefix, cannot
// be decoded or has an empty name gives nothing.
std::optional<std::string> pageName(std::string_view url) {
  // The colon belongs to the prefix, so a longer scheme that merely begins with the same letters
  // is not accepted.
  const std::string prefix = std::string(pageLinkScheme) + ":";
  if (!url.starts_with(prefix)) return std::nullopt;
  std::optional<std::string> name = Text::percentDecode(url.substr(prefix.size()));
  if (!name || name->empty()) return std::nullopt;
  return name;
}

}  // namespace sundrelane::SafeMarkdown
