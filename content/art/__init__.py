"""Drawing code of the sample content generator (see ../generate.py)."""
