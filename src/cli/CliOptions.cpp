namespace licytex {}
