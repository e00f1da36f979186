%code top {
#include <vector>

#include "CobolFacts.h"
#include "CobolScanner.h"

// The parser generator's texts become this program's messages.
#define YY_(text) parser_message(text)

// One stack of 500 states that never grows.
#define YYINITDEPTH 500
#define YYMAXDEPTH 500
}

%code {
// The word before the latest DIVISION read: the division that the DIVISION on the
// parser's stack, or the one just read, belongs to.
static int division_name = 0;
static int previous_token = 0;

// Whether the parser, with this stack of states, would shift an EXEC statement next.
template <typename State>
static bool takes_exec(const State* bottom, const State* top);

// Once "-s" stops the run the input reads as ended. An EXEC is read as one statement only
// where the parser can take one.
template <typename State>
static int read_token(const State* bottom, const State* top) {
  auto may_take_exec = [bottom, top] { return takes_exec(bottom, top); };
  int token = stop_requested() ? 0 : next_token(ExecQuestion(may_take_exec));
  if (token == T_DIVISION) division_name = previous_token;
  previous_token = token;
  return token;
}
#define yylex() read_token(yyss, yyssp)
}

%initial-action {
  division_name = 0;
  previous_token = 0;
}

%define api.value.type {const char*}
%define parse.error simple
// The conflicts are those of optional trailing phrases and of statements nested in
// statements; shifting, which keeps the innermost statement going, settles them.
%expect 69

// Token numbers as the scanner returns them.
%token IDENT 257
%token LITERAL 258
%token NUMBER 259
%token LPAREN 261
%token RPAREN 262
%token SEMICOLON 263
%token PERIOD 264
%token NOT_AT 397
%token NOT_INVALID 398
%token JCL_LINE 529
%token MINUS 531
%token STAR 532
%token SLASH 533
%token POWER 534
%token EQUALS 535
%token LE 536
%token LT 537
%token GE 538
%token GT 539
%token T_ACCEPT 265
%token T_ACCESS 266
%token T_ADD 267
%token T_ADVANCING 268
%token T_AFTER 269
%token T_ALL 270
%token T_ALPHABETIC 271
%token T_ALSO 272
%token T_ALTERNATE 273
%token T_ARE 274
%token T_AREA 275
%token T_ASCENDING 276
%token T_ASSIGN 277
%token T_AT 278
%token T_AUTHOR 279
%token T_AUTO 280
%token T_BACKWARD 281
%token T_BEFORE 282
%token T_BELL 283
%token T_BLANK 284
%token T_BLINK 285
%token T_BLOCK 286
%token T_BOTTOM 287
%token T_BY 288
%token T_CALL 289
%token T_CANCEL 290
%token T_CHARACTER 291
%token T_CHAIN 292
%token T_CHARACTERS 293
%token T_CLOSE 294
%token T_CODE 295
%token T_CODE_SET 296
%token T_COL 297
%token T_COLLATING 298
%token T_COMMA 299
%token T_COMP 300
%token T_COMPUTE 301
%token T_CONFIGURATION 302
%token T_CONTAINS 303
%token T_COPY 304
%token T_CORR 305
%token T_CORRESPONDING 306
%token T_CURRENCY 307
%token T_DATA 308
%token T_DATE 309
%token T_DATE_COMPILED 310
%token T_DATE_WRITTEN 311
%token T_DAY 312
%token T_DECIMAL_POINT 313
%token T_DECLARATIVES 314
%token T_DELETE 315
%token T_DELIMITED 316
%token T_DEPENDING 317
%token T_DESCENDING 318
%token T_DICTIONARY 319
%token T_DISK 320
%token T_DISPLAY 321
%token T_DIVIDE 322
%token T_DIVISION 323
%token T_DOWN 324
%token T_DUPLICATES 325
%token T_DYNAMIC 326
%token T_ELSE 327
%token T_END 328
%token T_END_OF_PAGE 329
%token T_ENVIRONMENT 330
%token T_EOP 331
%token T_EQUAL 332
%token T_ERROR 333
%token T_ESCAPE 334
%token T_EXCEPTION 335
%token T_EXCLUSIVE 336
%token T_EXIT 337
%token T_EXTEND 338
%token T_FD 339
%token T_FILE 340
%token T_FILE_CONTROL 341
%token T_FILLER 342
%token T_FIRST 343
%token T_FIXED 344
%token T_FOOTING 345
%token T_FOR 346
%token T_FROM 347
%token T_FULL 348
%token T_GIVING 349
%token T_GO 350
%token T_GREATER 351
%token T_HIGH_VALUE 352
%token T_HIGH_VALUES 353
%token T_I_O 354
%token T_I_O_CONTROL 355
%token T_IDENTIFICATION 356
%token T_IF 357
%token T_IMMEDIATE 358
%token T_IN 359
%token T_INDEX 360
%token T_INDEXED 361
%token T_INITIAL 362
%token T_INPUT 363
%token T_INPUT_OUTPUT 364
%token T_INSPECT 365
%token T_INSTALLATION 366
%token T_INTO 367
%token T_INVALID 368
%token T_IS 369
%token T_JUST 370
%token T_KEY 371
%token T_KEYBOARD 372
%token T_LABEL 373
%token T_LEADING 374
%token T_LEFT 375
%token T_LESS 376
%token T_LINAGE 377
%token T_LINAGE_COUNTER 378
%token T_LINE 379
%token T_LINES 380
%token T_LINKAGE 381
%token T_LOCK 382
%token T_LOW_VALUE 383
%token T_LOW_VALUES 384
%token T_MEMORY 385
%token T_MERGE 386
%token T_MODE 387
%token T_MODULES 388
%token T_MOVE 389
%token T_MULTIPLY 390
%token T_MULTIPLE 391
%token T_NAME 392
%token T_NATIVE 393
%token T_NEGATIVE 394
%token T_NEXT 395
%token T_NO 396
%token T_NUMBER 399
%token T_NUMERIC 400
%token T_OBJECT_COMPUTER 401
%token T_OCCURS 402
%token T_OF 403
%token T_OFF 404
%token T_OMITTED 405
%token T_ON 406
%token T_OPEN 407
%token T_OPTIONAL 408
%token T_ORGANIZATION 409
%token T_OUTPUT 410
%token T_OVERFLOW 411
%token T_PAGE 412
%token T_PERFORM 413
%token T_PIC 414
%token T_PLUS 415
%token T_POINTER 416
%token T_POSITION 417
%token T_POSITIVE 418
%token T_PREVIOUS 419
%token T_PRINTER 420
%token T_PROCEDURE 421
%token T_PROGRAM_ID 422
%token T_PROGRAM 423
%token T_QUOTE 424
%token T_RANDOM 425
%token T_READ 426
%token T_RECORD 427
%token T_RECORDS 428
%token T_RECORDING 429
%token T_REDEFINES 430
%token T_RELATIVE 431
%token T_RELEASE 432
%token T_REMAINDER 433
%token T_RENAMES 434
%token T_REPLACING 435
%token T_REQUIRED 436
%token T_RERUN 437
%token T_RETURN 438
%token T_REWIND 439
%token T_REWRITE 440
%token T_RIGHT 441
%token T_ROUNDED 442
%token T_RUN 443
%token T_SAME 444
%token T_SCREEN 445
%token T_SD 446
%token T_SEARCH 447
%token T_SECTION 448
%token T_SECURE 449
%token T_SECURITY 450
%token T_SEGMENT_LIMIT 451
%token T_SELECT 452
%token T_SENTENCE 453
%token T_SEPARATE 454
%token T_SEQUENCE 455
%token T_SEQUENTIAL 456
%token T_SET 457
%token T_SIGN 458
%token T_SIZE 459
%token T_SORT 460
%token T_SORT_MERGE 461
%token T_SOURCE_COMPUTER 462
%token T_SPACE 463
%token T_SPECIAL_NAMES 464
%token T_STANDARD 465
%token T_START 466
%token T_STATUS 467
%token T_STOP 468
%token T_SUBTRACT 469
%token T_SWITCH 470
%token T_SYMBOLIC 471
%token T_SYNC 472
%token T_TALLYING 473
%token T_THAN 474
%token T_THROUGH 475
%token T_THRU 476
%token T_TIME 477
%token T_TIMES 478
%token T_TO 479
%token T_TRAILING 480
%token T_UNDELETE 481
%token T_UNLOCK 482
%token T_UNSTRING 483
%token T_UNTIL 484
%token T_UP 485
%token T_UPON 486
%token T_USAGE 487
%token T_USE 488
%token T_USER 489
%token T_USING 490
%token T_VALUE 491
%token T_VALUES 492
%token T_VARIABLE 493
%token T_VARYING 494
%token T_WHEN 495
%token T_WITH 496
%token T_WORDS 497
%token T_WRITE 498
%token T_WORKING_STORAGE 499
%token T_ZERO 500
%token T_ZEROS 501
%token T_ALLOWING 502
%token T_ALPHANUMERIC 503
%token T_CONSOLE 504
%token T_CONTINUE 505
%token T_DESCRIPTOR 506
%token T_END_DIVIDE 507
%token T_END_EVALUATE 508
%token T_END_IF 509
%token T_END_PERFORM 510
%token T_END_READ 511
%token T_END_RETURN 512
%token T_END_SEARCH 513
%token T_END_START 514
%token T_END_STRING 515
%token T_END_WRITE 516
%token T_EVALUATE 517
%token T_FAILURE 518
%token T_FUNCTION 519
%token T_ORDER 520
%token T_OTHER 521
%token T_REFERENCE 522
%token T_SPACES 523
%token T_STRING 524
%token T_TEST 525
%token T_TRUE 526
%token T_ZEROES 527
%token T_RETURN_CODE 528
%token T_INITIALIZE 530
%token T_OR 540
%token T_AND 541
%token T_NOT 542
// EXEC ... END-EXEC as one token: what it holds is another language's.
%token EXEC_STATEMENT 543

// A division header that error recovery throws away is a loss worth a message even
// where messages are kept back; but for the environment division's, since the paragraphs
// that follow are skipped all the same. The rules that read a header name its value, or
// the parser generator would take the header for a value left to leak.
%destructor { if (division_name != T_ENVIRONMENT) division_lost(); } T_DIVISION

%left T_OR
%left T_AND
%precedence T_NOT
%left T_PLUS MINUS
%left STAR SLASH

%%

source
    : opt_jcl programs opt_jcl
    ;

opt_jcl
    : %empty
    | jcl
    ;

jcl
    : JCL_LINE
    | jcl JCL_LINE
    ;

programs
    : program
    | programs jcl { clear_data_names(); } program
    ;

program
    : opt_identification_division opt_environment_division opt_data_division procedure_division
    | procedure_body_start procedure_units
    | error JCL_LINE { yyerror("invalid COBOL program"); }
    ;

opt_identification_division
    : %empty
    | T_IDENTIFICATION T_DIVISION PERIOD { (void)$2; set_suppression(true); } id_paragraphs
    ;

/* An environment division may be empty. Since the state after its header shifts the
   error token, the empty alternative is no default reduction: anything but the next
   division's header still goes to the skipped paragraphs. */
opt_environment_division
    : %empty
    | T_ENVIRONMENT T_DIVISION PERIOD { (void)$2; }
    | T_ENVIRONMENT T_DIVISION PERIOD id_paragraphs { (void)$2; }
    ;

id_paragraphs
    : id_paragraph
    | id_paragraphs id_paragraph
    ;

id_paragraph
    : T_PROGRAM_ID PERIOD IDENT PERIOD { new_program($3); }
    | error PERIOD { yyerrok; }
    ;

opt_data_division
    : %empty
    | T_DATA T_DIVISION PERIOD { (void)$2; set_suppression(false); }
      file_section working_storage_section opt_linkage_section
    ;

file_section
    : T_FILE T_SECTION PERIOD data_entries { new_file("global"); }
    ;

working_storage_section
    : T_WORKING_STORAGE T_SECTION PERIOD data_entries
    ;

opt_linkage_section
    : %empty
    | T_LINKAGE T_SECTION PERIOD data_entries
    ;

data_entries
    : data_entry
    | data_entries data_entry
    ;

data_entry
    : entry_head entry_tail
    | EXEC_STATEMENT opt_period
    | error PERIOD { yyerror("unrecognized data line"); yyerrok; }
    ;

opt_period
    : %empty
    | PERIOD
    ;

entry_head
    : T_FD file_name { set_suppression(true); }
    | T_SD file_name { set_suppression(true); }
    | T_COPY file_name { set_suppression(true); }
    | level data_name { set_suppression(true); }
    | level T_FILLER { set_suppression(true); }
    | level { set_suppression(true); }
    ;

entry_tail
    : clauses PERIOD { set_suppression(false); }
    | error PERIOD { yyerrok; set_suppression(false); }
    ;

clauses
    : %empty
    | clauses clause
    ;

clause
    : T_INDEXED T_BY data_name
    | T_OCCURS NUMBER T_TIMES opt_depending
    | T_OCCURS NUMBER T_TO NUMBER T_TIMES T_DEPENDING T_ON IDENT
    ;

opt_depending
    : %empty
    | T_DEPENDING T_ON IDENT
    ;

level
    : NUMBER { set_current_level($1); }
    ;

file_name
    : IDENT { new_file($1); }
    ;

data_name
    : IDENT {
        if (current_level() == 1) new_record($1);
        add_data_name($1);
      }
    ;

procedure_division
    : T_PROCEDURE T_DIVISION opt_procedure_using PERIOD opt_declaratives
      procedure_body_start opt_procedure_units { (void)$2; }
    ;

opt_procedure_using
    : %empty
    | T_USING opt_by using_args
    ;

opt_by
    : %empty
    | T_BY
    ;

using_args
    : using_arg
    | using_args using_arg
    ;

using_arg
    : operand
    | T_VALUE
    | T_DESCRIPTOR
    | T_REFERENCE
    ;

opt_declaratives
    : %empty
    | T_DECLARATIVES PERIOD IDENT T_SECTION PERIOD sentences T_END T_DECLARATIVES PERIOD
    ;

procedure_body_start
    : %empty { set_suppression(false); }
    ;

opt_procedure_units
    : %empty
    | procedure_units
    ;

/* Sections and paragraphs. A header may also stand where a sentence may, so that a
   section can follow the sentences of a paragraph without a second lookahead. */
procedure_units
    : unit_header sentence
    | procedure_units sentence
    | procedure_units section_header
    ;

unit_header
    : section_header
    | paragraph_header
    ;

/* A name is a section's or a paragraph's only once the word after it says so: a
   sentence that starts with a word the grammar does not know stays a sentence of the
   paragraph it stands in. */
section_header
    : IDENT T_SECTION { new_section($1); } PERIOD
    ;

paragraph_header
    : IDENT PERIOD { new_paragraph($1); }
    ;

sentences
    : sentence
    | sentences sentence
    ;

sentence
    : paragraph_header
    | statements PERIOD
    | error PERIOD { yyerror("unknown sentence"); }
    ;

statements
    : imperatives opt_conditional
    | conditional
    ;

imperatives
    : imperative
    | imperatives imperative
    ;

opt_conditional
    : %empty
    | conditional
    ;

conditional
    : if
    | if_else
    | search
    | evaluate
    ;

if
    : T_IF condition branch
    ;

if_else
    : T_IF condition branch T_ELSE branch
    ;

branch
    : statements
    | T_NEXT T_SENTENCE
    ;

search
    : T_SEARCH opt_all operand opt_varying at_ends whens
    ;

evaluate
    : T_EVALUATE operand whens
    ;

whens
    : %empty
    | whens when
    ;

when
    : T_WHEN condition statements
    | T_WHEN T_OTHER statements
    ;

imperative
    : statement
    | if T_END_IF
    | if_else T_END_IF
    | search T_END_SEARCH
    | evaluate T_END_EVALUATE
    | read T_END_READ
    | write T_END_WRITE
    | start T_END_START
    | string T_END_STRING
    | divide T_END_DIVIDE
    | return T_END_RETURN
    | error { yyerror("unknown statement"); }
    ;

statement
    : T_GO T_TO IDENT
    | T_EXIT
    | T_EXIT T_PROGRAM
    | T_STOP T_RUN
    | T_CONTINUE
    | T_MOVE opt_all opt_corresponding operand T_TO operands
    | T_PERFORM procedure_name opt_thru opt_test opt_varying opt_until perform_afters
    | T_PERFORM opt_test opt_varying T_UNTIL condition statements perform_end
    | T_CALL call_target opt_call_using opt_giving opt_on_overflow { put_tuple("calls", performer(), $2); }
    | T_ACCEPT IDENT opt_from
    | T_DISPLAY operands opt_upon
    | T_ADD opt_corresponding operands add_target opt_rounded
    | T_SUBTRACT opt_corresponding operands T_FROM subtract_target
    | T_MULTIPLY operand T_BY operand opt_multiply_giving
    | divide
    | T_COMPUTE operand opt_rounded EQUALS expression
    | T_INSPECT data_ref T_REPLACING T_ALL operand T_BY operand
    | T_SET operands set_target
    | string
    | T_UNSTRING operand opt_delimited T_INTO operands
    | T_INITIALIZE operands opt_initialize_replacing
    | T_RELEASE operand opt_from
    | T_OPEN open_groups opt_allowing
    | T_CLOSE files
    | read
    | write
    | T_REWRITE record_name opt_from invalid_keys
    | T_DELETE file T_RECORD invalid_keys
    | start
    | return
    | T_SORT file key_phrases opt_duplicates opt_collating input_spec output_spec
    | T_MERGE file key_phrases opt_collating input_spec output_spec
    | T_USE T_AFTER T_STANDARD T_ERROR T_PROCEDURE T_ON IDENT
    | EXEC_STATEMENT
    ;

call_target
    : IDENT
    | LITERAL
    ;

opt_call_using
    : %empty
    | T_USING opt_by using_args
    ;

opt_giving
    : %empty
    | T_GIVING operand
    ;

opt_on_overflow
    : %empty
    | T_ON T_OVERFLOW statements
    ;

perform_end
    : T_END_PERFORM
    | error PERIOD { yyerror("no end-perform"); }
    ;

opt_until
    : %empty
    | T_UNTIL condition
    ;

perform_afters
    : %empty
    | perform_afters T_AFTER operand T_FROM operand T_BY operand T_UNTIL condition
    ;

opt_from
    : %empty
    | T_FROM operand
    ;

opt_upon
    : %empty
    | T_UPON T_PRINTER
    | T_UPON T_CONSOLE
    ;

opt_all
    : %empty
    | T_ALL
    ;

opt_corresponding
    : %empty
    | T_CORR
    | T_CORRESPONDING
    ;

add_target
    : T_TO operands
    | T_GIVING operand
    ;

subtract_target
    : operands
    | operand T_GIVING operand
    ;

opt_rounded
    : %empty
    | T_ROUNDED
    ;

opt_multiply_giving
    : %empty
    | T_GIVING operand opt_rounded
    ;

divide
    : T_DIVIDE operand T_INTO operand opt_rounded opt_remainder
    | T_DIVIDE operand T_INTO operand T_GIVING operand opt_rounded opt_remainder
    | T_DIVIDE operand T_BY operand T_GIVING operand opt_rounded opt_remainder
    ;

opt_remainder
    : %empty
    | T_REMAINDER operand
    ;

set_target
    : T_TO operand
    | T_UP T_BY operand
    | T_DOWN T_BY operand
    ;

string
    : T_STRING string_sources T_INTO operand
    ;

string_sources
    : operand opt_delimited
    | string_sources operand opt_delimited
    ;

opt_initialize_replacing
    : %empty
    | T_REPLACING class T_DATA T_BY operand
    ;

open_groups
    : mode files
    | open_groups mode files
    ;

mode
    : T_INPUT
    | T_OUTPUT
    | T_I_O
    | T_EXTEND
    ;

files
    : file
    | files file
    ;

opt_allowing
    : %empty
    | T_ALLOWING T_ALL
    ;

read
    : T_READ read_file opt_next opt_record opt_into invalid_keys at_ends
    ;

opt_next
    : %empty
    | T_NEXT
    ;

opt_record
    : %empty
    | T_RECORD
    ;

opt_into
    : %empty
    | T_INTO operand
    ;

write
    : T_WRITE record_name opt_from opt_advancing invalid_keys at_ends
    ;

opt_advancing
    : %empty
    | advancing_when T_ADVANCING operand T_LINES
    | advancing_when T_ADVANCING T_PAGE
    ;

advancing_when
    : T_AFTER
    | T_BEFORE
    ;

start
    : T_START file T_KEY opt_is opt_not relation data_ref invalid_keys
    ;

return
    : T_RETURN file opt_record opt_into at_ends
    ;

key_phrases
    : %empty
    | key_phrases key_phrase
    ;

key_phrase
    : opt_on key_order T_KEY operands
    ;

opt_on
    : %empty
    | T_ON
    ;

key_order
    : T_ASCENDING
    | T_DESCENDING
    ;

opt_duplicates
    : %empty
    | opt_with T_DUPLICATES opt_in opt_order
    ;

opt_with
    : %empty
    | T_WITH
    ;

opt_in
    : %empty
    | T_IN
    ;

opt_order
    : %empty
    | T_ORDER
    ;

opt_collating
    : %empty
    | opt_collating_word T_SEQUENCE opt_is IDENT
    ;

opt_collating_word
    : %empty
    | T_COLLATING
    ;

input_spec
    : T_USING files
    | T_INPUT T_PROCEDURE opt_is procedure_name opt_thru
    ;

output_spec
    : T_GIVING files
    | T_OUTPUT T_PROCEDURE opt_is procedure_name opt_thru
    ;

at_ends
    : %empty
    | at_ends at_end
    ;

at_end
    : T_AT T_END statements
    | NOT_AT T_END statements
    ;

invalid_keys
    : %empty
    | invalid_keys invalid_key
    ;

invalid_key
    : T_INVALID T_KEY statements
    | NOT_INVALID T_KEY statements
    ;

opt_test
    : %empty
    | opt_with T_TEST test_when
    ;

test_when
    : T_AFTER
    | T_BEFORE
    ;

opt_varying
    : %empty
    | T_VARYING operand
    | T_VARYING operand T_FROM operand T_BY operand
    ;

opt_thru
    : %empty
    | T_THROUGH procedure_name
    | T_THRU procedure_name
    ;

opt_delimited
    : %empty
    | T_DELIMITED opt_by opt_all operand
    ;

class
    : T_ALPHANUMERIC
    | T_ALPHABETIC
    | T_NUMERIC
    ;

procedure_name
    : IDENT { put_tuple("performs", performer(), $1); }
    ;

file
    : IDENT { put_tuple("accesses", performer(), $1); }
    ;

read_file
    : IDENT { put_tuple("reads", performer(), $1); }
    ;

record_name
    : IDENT { put_tuple("writes", performer(), $1); }
    ;

condition
    : operand
    | operand opt_is opt_not relation operand
    | operand opt_is opt_not relation T_ALL T_SPACES
    | operand opt_is opt_not class
    | operand opt_is opt_not T_POSITIVE
    | operand opt_is opt_not T_NEGATIVE
    | operand opt_is opt_not operand
    | condition T_AND condition
    | condition T_OR condition
    | condition T_AND opt_is opt_not relation operand
    | condition T_OR opt_is opt_not relation operand
    | LPAREN condition RPAREN
    | T_NOT condition
    ;

opt_is
    : %empty
    | T_IS
    ;

opt_not
    : %empty
    | T_NOT
    ;

relation
    : GE
    | GT
    | LE
    | LT
    | EQUALS
    | T_GREATER T_THAN
    | T_LESS T_THAN
    ;

operands
    : operand
    | operands opt_comma operand
    ;

opt_comma
    : %empty
    | T_COMMA
    ;

operand
    : data_ref opt_subscripts
    | NUMBER
    | LITERAL
    | T_DATE
    | T_DAY
    | T_TIME
    | T_SPACE
    | T_SPACES
    | T_ZERO
    | T_ZEROS
    | T_ZEROES
    | T_LOW_VALUE
    | T_LOW_VALUES
    | T_HIGH_VALUE
    | T_HIGH_VALUES
    | T_TRUE
    | T_FAILURE
    | T_RETURN_CODE
    | T_SIZE
    ;

opt_subscripts
    : %empty
    | LPAREN subscripts RPAREN
    ;

subscripts
    : subscript
    | subscripts subscript
    ;

subscript
    : expression
    | expression T_COMMA expression
    | expression ':' expression
    | T_ALL
    ;

data_ref
    : IDENT T_OF data_ref
    | IDENT {
        const char* record = record_of($1);
        if (*record) put_tuple("references", performer(), record);
      }
    ;

expression
    : operand
    | expression T_PLUS expression
    | expression MINUS expression
    | expression STAR expression
    | expression SLASH expression
    | LPAREN expression RPAREN
    | T_FUNCTION IDENT LPAREN expression RPAREN
    ;

%%

/* The parser's own tables walked as it would walk them on an EXEC statement: the default
   reductions and those on that token, on a copy of what they push, until it is shifted
   or refused. */
template <typename State>
static bool takes_exec(const State* bottom, const State* top) {
  const int token = YYTRANSLATE(EXEC_STATEMENT);
  std::vector<int> pushed;
  int state = *top;
  for (;;) {
    int rule = yydefact[state];
    int action = yypact[state];
    if (!yypact_value_is_default(action)) {
      action += token;
      if (0 <= action && action <= YYLAST && yycheck[action] == token) {
        action = yytable[action];
        if (action > 0) return true;
        if (yytable_value_is_error(action)) return false;
        rule = -action;
      }
    }
    if (rule == 0) return false;
    for (int length = yyr2[rule]; length > 0; --length) {
      if (!pushed.empty()) {
        pushed.pop_back();
      } else if (top > bottom) {
        --top;
      } else {
        return false;
      }
    }
    int below = pushed.empty() ? *top : pushed.back();
    const int symbol = yyr1[rule] - YYNTOKENS;
    const int at = yypgoto[symbol] + below;
    state = 0 <= at && at <= YYLAST && yycheck[at] == below ? yytable[at] : yydefgoto[symbol];
    pushed.push_back(state);
  }
}
