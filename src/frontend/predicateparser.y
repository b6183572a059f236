/* Grammar of the predicate text form. Every AND and OR pair stands in its own brackets; there
 * is no precedence. Values are atoms only: the parser knows no interface or property names. */

%define api.pure full
%define api.prefix {hardelpred}
%define api.token.prefix {PRED_}
%expect 0

%lex-param {yyscan_t scanner}
%parse-param {yyscan_t scanner}

%code requires {
#include "predicateparsestate_p.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>
}

%code provides {
int hardelpredlex(HARDELPREDSTYPE *lvalp, yyscan_t scanner);
Hardel::PredicateParseState *hardelpredget_extra(yyscan_t scanner);
}

%code {
#include <Hardel/private/predicate_p.h>

#include <QtCore/QtGlobal>

// Deeper brackets than this report "memory exhausted" instead of growing the stack further.
#define YYMAXDEPTH 10000

#define STATE hardelpredget_extra(scanner)

static void hardelprederror(yyscan_t scanner, const char *message)
{
    // A failed parse returns nothing, not what was completed before the error.
    STATE->clearResult();
    qWarning("ERROR from hardel predicate parser: %s", message);
    STATE->messages.append(QLatin1String("ERROR from hardel predicate parser: ") + QLatin1String(message));
}
}

/* Values the rules build are owned by the stack until a rule takes them: a pointer each, so
 * that the stack stays trivially copyable. */
%union {
    Hardel::PredicateParseState::Span span;
    int intValue;
    double doubleValue;
    bool boolValue;
    Hardel::PredicatePrivate *predicate;
    QVariant *value;
    QStringList *items;
}

%token EQ MASK AND OR IS
%token <boolValue> BOOL
%token <intValue> INT
%token <doubleValue> DOUBLE
%token <span> STRING IDENT

%type <predicate> expression atom any_of all_of
%type <value> value brace_list
%type <items> items

/* Whatever is still on the stack when a parse fails. */
%destructor { Hardel::PredicatePrivate::release($$); } <predicate>
%destructor { delete $$; } <value> <items>

%%

input
    : expression                       { STATE->setResult($1); }
    ;

expression
    : atom
    | '[' any_of ']'                   { $$ = $2; }
    | '[' all_of ']'                   { $$ = $2; }
    ;

atom
    : IDENT '.' IDENT EQ value         { $$ = STATE->propertyCheck($1, $3, *$5, Hardel::Predicate::EqualTo); delete $5; }
    | IDENT '.' IDENT MASK value       { $$ = STATE->propertyCheck($1, $3, *$5, Hardel::Predicate::BitMask); delete $5; }
    | IS IDENT                         { $$ = STATE->interfaceCheck($2); }
    ;

any_of
    : expression OR expression         { $$ = Hardel::PredicatePrivate::adopt(Hardel::Predicate::OrMatch, $1, $3); }
    ;

all_of
    : expression AND expression        { $$ = Hardel::PredicatePrivate::adopt(Hardel::Predicate::AndMatch, $1, $3); }
    ;

value
    : STRING                           { $$ = new QVariant(STATE->string($1)); }
    | BOOL                             { $$ = new QVariant($1); }
    | INT                              { $$ = new QVariant($1); }
    | DOUBLE                           { $$ = new QVariant($1); }
    | brace_list
    ;

brace_list
    : '{' items '}'                    { $$ = new QVariant(*$2); delete $2; }
    ;

/* Right recursion: the innermost item is appended first, so a list is stored in reverse. */
items
    : %empty                           { $$ = new QStringList; }
    | STRING                           { $$ = new QStringList{STATE->string($1)}; }
    | STRING ',' items                 { $$ = $3; $$->append(STATE->string($1)); }
    ;

%%
