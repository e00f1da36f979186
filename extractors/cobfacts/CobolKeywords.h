#pragma once

// Reserved words of the COBOL scanner and their token numbers.

struct CobolKeyword {
  const char* word;
  int token;
};

constexpr int kIdentifierToken = 257;
constexpr int kBaseKeywordCount = 241;
constexpr int kNewerKeywordCount = 25;

extern const CobolKeyword kBaseKeywords[kBaseKeywordCount];
extern const CobolKeyword kNewerKeywords[kNewerKeywordCount];

// Sets the row counts searched by lookup_keyword back to the full tables.
void reset_keyword_tables();

// Binary search of one table in byte order; kIdentifierToken when absent.
int find_keyword(const char* word, const CobolKeyword* table, int rows);

// The base table first; the newer words only when they are enabled.
int lookup_keyword(const char* word, bool newer_enabled);
