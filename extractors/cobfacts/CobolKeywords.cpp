/*
 * Maps a scanned word to the grammar's token number by binary search in two constant tables, the
 * base words and the newer ones. lookup_keyword searches the base table first, and searches the
 * newer table only when the base table misses and the caller enables newer words; a word absent
 * from both comes back as kIdentifierToken. The row counts it searches are file-scope state that
 * reset_keyword_tables puts back to the full table sizes. Token numbers need not rise with the
 * words: CHAIN has 292 and comes before CHARACTER with 291, because only the order of the words
 * matters to the search.
 */
#include "CobolKeywords.h"

#include <cstring>

// Both tables are sorted by word in byte order, as find_keyword's binary search needs.
const CobolKeyword kBaseKeywords[kBaseKeywordCount] = {
    {"ACCEPT", 265}, {"ACCESS", 266}, {"ADD", 267}, {"ADVANCING", 268}, {"AFTER", 269},
    {"ALL", 270}, {"ALPHABETIC", 271}, {"ALSO", 272}, {"ALTERNATE", 273}, {"AND", 541},
    {"ARE", 274}, {"AREA", 275}, {"ASCENDING", 276}, {"ASSIGN", 277}, {"AT", 278}, {"AUTHOR", 279},
    {"AUTO", 280}, {"BACKWARD", 281}, {"BEFORE", 282}, {"BELL", 283}, {"BLANK", 284},
    {"BLINK", 285}, {"BLOCK", 286}, {"BOTTOM", 287}, {"BY", 288}, {"CALL", 289}, {"CANCEL", 290},
    {"CHAIN", 292}, {"CHARACTER", 291}, {"CHARACTERS", 293}, {"CLOSE", 294}, {"CODE", 295},
    {"CODE-SET", 296}, {"COL", 297}, {"COLLATING", 298}, {"COMMA", 299}, {"COMP", 300},
    {"COMPUTE", 301}, {"CONFIGURATION", 302}, {"CONSOLE", 504}, {"CONTAINS", 303}, {"COPY", 304},
    {"CORR", 305}, {"CORRESPONDING", 306}, {"CURRENCY", 307}, {"DATA", 308}, {"DATE", 309},
    {"DATE-COMPILED", 310}, {"DATE-WRITTEN", 311}, {"DAY", 312}, {"DECIMAL-POINT", 313},
    {"DECLARATIVES", 314}, {"DELETE", 315}, {"DELIMITED", 316}, {"DEPENDING", 317},
    {"DESCENDING", 318}, {"DICTIONARY", 319}, {"DISK", 320}, {"DISPLAY", 321}, {"DIVIDE", 322},
    {"DIVISION", 323}, {"DOWN", 324}, {"DUPLICATES", 325}, {"DYNAMIC", 326}, {"ELSE", 327},
    {"END", 328}, {"END-OF-PAGE", 329}, {"ENVIRONMENT", 330}, {"EOP", 331}, {"EQUAL", 332},
    {"ERROR", 333}, {"ESCAPE", 334}, {"EXCEPTION", 335}, {"EXCLUSIVE", 336}, {"EXIT", 337},
    {"EXTEND", 338}, {"FD", 339}, {"FILE", 340}, {"FILE-CONTROL", 341}, {"FILLER", 342},
    {"FIRST", 343}, {"FIXED", 344}, {"FOOTING", 345}, {"FOR", 346}, {"FROM", 347}, {"FULL", 348},
    {"GIVING", 349}, {"GO", 350}, {"GREATER", 351}, {"HIGH-VALUE", 352}, {"HIGH-VALUES", 353},
    {"I-O", 354}, {"I-O-CONTROL", 355}, {"IDENTIFICATION", 356}, {"IF", 357}, {"IMMEDIATE", 358},
    {"IN", 359}, {"INDEX", 360}, {"INDEXED", 361}, {"INITIAL", 362}, {"INPUT", 363},
    {"INPUT-OUTPUT", 364}, {"INSPECT", 365}, {"INSTALLATION", 366}, {"INTO", 367}, {"INVALID", 368},
    {"IS", 369}, {"JUST", 370}, {"KEY", 371}, {"KEYBOARD", 372}, {"LABEL", 373}, {"LEADING", 374},
    {"LEFT", 375}, {"LESS", 376}, {"LINAGE", 377}, {"LINAGE-COUNTER", 378}, {"LINE", 379},
    {"LINES", 380}, {"LINKAGE", 381}, {"LOCK", 382}, {"LOW-VALUE", 383}, {"LOW-VALUES", 384},
    {"MEMORY", 385}, {"MERGE", 386}, {"MODE", 387}, {"MODULES", 388}, {"MOVE", 389},
    {"MULTIPLE", 391}, {"MULTIPLY", 390}, {"NAME", 392}, {"NATIVE", 393}, {"NEGATIVE", 394},
    {"NEXT", 395}, {"NO", 396}, {"NOT", 542}, {"NUMBER", 399}, {"NUMERIC", 400},
    {"OBJECT-COMPUTER", 401}, {"OCCURS", 402}, {"OF", 403}, {"OFF", 404}, {"OMITTED", 405},
    {"ON", 406}, {"OPEN", 407}, {"OPTIONAL", 408}, {"OR", 540}, {"ORGANIZATION", 409},
    {"OUTPUT", 410}, {"OVERFLOW", 411}, {"PAGE", 412}, {"PERFORM", 413}, {"PIC", 414},
    {"PLUS", 415}, {"POINTER", 416}, {"POSITION", 417}, {"POSITIVE", 418}, {"PREVIOUS", 419},
    {"PRINTER", 420}, {"PROCEDURE", 421}, {"PROGRAM", 423}, {"PROGRAM-ID", 422}, {"QUOTE", 424},
    {"RANDOM", 425}, {"READ", 426}, {"RECORD", 427}, {"RECORDING", 429}, {"RECORDS", 428},
    {"REDEFINES", 430}, {"RELATIVE", 431}, {"RELEASE", 432}, {"REMAINDER", 433}, {"RENAMES", 434},
    {"REPLACING", 435}, {"REQUIRED", 436}, {"RERUN", 437}, {"RETURN", 438}, {"REWIND", 439},
    {"REWRITE", 440}, {"RIGHT", 441}, {"ROUNDED", 442}, {"RUN", 443}, {"SAME", 444},
    {"SCREEN", 445}, {"SD", 446}, {"SEARCH", 447}, {"SECTION", 448}, {"SECURE", 449},
    {"SECURITY", 450}, {"SEGMENT-LIMIT", 451}, {"SELECT", 452}, {"SENTENCE", 453},
    {"SEPARATE", 454}, {"SEQUENCE", 455}, {"SEQUENTIAL", 456}, {"SET", 457}, {"SIGN", 458},
    {"SIZE", 459}, {"SORT", 460}, {"SORT-MERGE", 461}, {"SOURCE-COMPUTER", 462}, {"SPACE", 463},
    {"SPACES", 523}, {"SPECIAL-NAMES", 464}, {"STANDARD", 465}, {"START", 466}, {"STATUS", 467},
    {"STOP", 468}, {"SUBTRACT", 469}, {"SWITCH", 470}, {"SYMBOLIC", 471}, {"SYNC", 472},
    {"TALLYING", 473}, {"THAN", 474}, {"THROUGH", 475}, {"THRU", 476}, {"TIME", 477},
    {"TIMES", 478}, {"TO", 479}, {"TRAILING", 480}, {"UNDELETE", 481}, {"UNLOCK", 482},
    {"UNSTRING", 483}, {"UNTIL", 484}, {"UP", 485}, {"UPON", 486}, {"USAGE", 487}, {"USE", 488},
    {"USER", 489}, {"USING", 490}, {"VALUE", 491}, {"VALUES", 492}, {"VARIABLE", 493},
    {"VARYING", 494}, {"WHEN", 495}, {"WITH", 496}, {"WORDS", 497}, {"WORKING-STORAGE", 499},
    {"WRITE", 498}, {"ZERO", 500}, {"ZEROES", 527}, {"ZEROS", 501},};

// Words added to the language later; "-k" scans them as identifiers.
const CobolKeyword kNewerKeywords[kNewerKeywordCount] = {
    {"ALLOWING", 502}, {"ALPHANUMERIC", 503}, {"CONTINUE", 505}, {"DESCRIPTOR", 506},
    {"END-DIVIDE", 507}, {"END-EVALUATE", 508}, {"END-IF", 509}, {"END-PERFORM", 510},
    {"END-READ", 511}, {"END-RETURN", 512}, {"END-SEARCH", 513}, {"END-START", 514},
    {"END-STRING", 515}, {"END-WRITE", 516}, {"EVALUATE", 517}, {"FAILURE", 518}, {"FUNCTION", 519},
    {"INITIALIZE", 530}, {"ORDER", 520}, {"OTHER", 521}, {"REFERENCE", 522}, {"RETURN-CODE", 528},
    {"STRING", 524}, {"TEST", 525}, {"TRUE", 526},};

namespace {
// The number of rows of kBaseKeywords that lookup_keyword searches. It starts at the full 241, and
// reset_keyword_tables sets it back to that count.
int base_rows = kBaseKeywordCount;
// The number of rows of kNewerKeywords searched when newer words are enabled. It is 25 at start
// and after each reset.
int newer_rows = kNewerKeywordCount;
}  // namespace

// Restores both searched row counts to the full table sizes, so that every word in both tables can
// be found again.
void reset_keyword_tables() {
  base_rows = kBaseKeywordCount;
  newer_rows = kNewerKeywordCount;
}

// Halves the row range [low, high] at each step by comparing with strcmp. The table must therefore
// be in byte order, and a match must be exact in case: "move" never matches "MOVE". With 241 rows
// the first probe is index (0 + 240) / 2 = 120. With 0 rows, high starts at -1 and the loop never
// runs, so the result is kIdentifierToken.
int find_keyword(const char* word, const CobolKeyword* table, int rows) {
  int low = 0;
  int high = rows - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = std::strcmp(word, table[middle].word);
    if (order == 0) return table[middle].token;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return kIdentifierToken;
}

// A word found in the base table keeps its base token, even if the newer table also held it. With
// newer_enabled false, "END-IF", which is only in kNewerKeywords, comes back as kIdentifierToken;
// this is how "-k" makes newer words scan as identifiers.
int lookup_keyword(const char* word, bool newer_enabled) {
  int token = find_keyword(word, kBaseKeywords, base_rows);
  if (token == kIdentifierToken && newer_enabled) {
    token = find_keyword(word, kNewerKeywords, newer_rows);
  }
  return token;
}
