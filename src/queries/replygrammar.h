// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLYGRAMMAR_H
#define REPLYGRAMMAR_H

#include <QByteArray>

// The form of the controller's data line for each mnemonic, as the controller
// sends it (CR LF already taken off). A line outside its mnemonic's form
// cannot be the controller's reply: noise, a reply cut short or joined with
// another, a byte changed on the way. Odd forms the controller may still send
// fit: blanks after a comma, codes outside the decoders' tables, fields missing
// at the end.
//
//   PA1 PA2 PB1 PB2 (any P + circuit)  digit "," blanks? number?
//   PNR                                1 to 20 of letters, digits, "-", ".", "/", "_", blank
//   COD                                blanks? 1 to 4 digits blanks?
//   ERR                                four of "0" "1"
//   UNI PUC                            one digit
//   SP1 .. SP4 SPA SPB                 number ("," number ("," digit)?)?
//   SPS                                digit ("," blanks? digit){0,5}
//   SEN FIL                            digit ("," blanks? digit){0,3}
//   TID                                name ("," name ("," name)?)?  (name: as PNR, up to 80, may be empty)
//   any other mnemonic                 printable ASCII
// number: blanks? digit ("." digits)? "E" sign 1 or 2 digits, e.g. "8.3000E-03", "5.0E+02".
namespace ReplyGrammar {

// True when `line` may be the controller's data line for `mnemonic`.
bool fits(const QByteArray &mnemonic, const QByteArray &line);

} // namespace ReplyGrammar

#endif
