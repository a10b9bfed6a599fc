#pragma once
// Package codes: 16 or 18 decimal digits, YY MM DD QQ NN D JJJJJ [CC].
// CC (18-digit form) is an ISO 7064 MOD 97-10 check number over digits 1-16.
#include "BarcodeFields.h"

enum BarcodeResult : int {
    BarcodeOk = 0,
    BarcodeRange = 1,        // month, day or quarter hour out of range
    BarcodeCheckNumber = 2,  // digits 17-18 do not match
    BarcodeNotACode = 3,     // not 16/18 digits: jobNumber stays 0
};

// Fills the code fields of `fields` (the caller zero-fills it first; codeText stays the
// caller's) from `text`. Returns a BarcodeResult.
int String2Struct(const char* text, BarcodeFields& fields);
// Writes the code text for `fields` into `text` (at least 35 bytes): 16 digits for kinds
// 1 and 4, 18 digits with the check number for kind 3.
void Struct2String(char* text, const BarcodeFields& fields);
// The check number that digits 17-18 must hold for the 16-digit code `first16`.
int BarcodeCheckNumberOf(const char* first16);
