#!/usr/bin/env python3
"""Writes the small PCD fixture: the first sectors of an image pac, up to and including the orientation byte,
without the Base image (which PcdTest builds itself, being 786 KB). Run from this folder: python3 make_fixtures.py"""
data = bytearray(0xE03)
data[0x800:0x807] = b'PCD_IPI'
data[0xE02] = 1  # a quarter turn
with open('header_only.pcd', 'wb') as f:
    f.write(data)
