#!/usr/bin/env python3
"""Reference internal rate of return: the same bracket and bisection in exact decimal arithmetic.

Reads lines "<day offset from the start> <amount>" on stdin, prints the rate or "keiner".
"""
import decimal
import sys
from decimal import Decimal

decimal.getcontext().prec = 60


def barwert(fluesse, r):
    basis = r + 1
    summe = Decimal(0)
    for tage, betrag in fluesse:
        zeit = Decimal(tage) / Decimal("365.25")
        summe += betrag / (basis.ln() * zeit).exp()
    return summe


def main():
    fluesse = []
    for zeile in sys.stdin:
        teile = zeile.split()
        if len(teile) == 2:
            fluesse.append((int(teile[0]), Decimal(teile[1])))
    unten, oben = Decimal("-0.9"), Decimal("1.0")
    if not fluesse:
        print("keiner")
        return
    a, b = barwert(fluesse, unten), barwert(fluesse, oben)
    if a == 0 or b == 0 or (a < 0) == (b < 0):
        print("keiner")
        return
    for _ in range(80):
        mitte = (oben + unten) / 2
        wu, wm = barwert(fluesse, unten), barwert(fluesse, mitte)
        if wu == 0 or wm == 0 or (wu < 0) != (wm < 0):
            oben = mitte
        else:
            unten = mitte
    print((unten + oben) / 2)


main()
