"""The JSON Lines form of a result, as the console program writes it."""

import json


def line(result):
    """One result as a JSON object on one line, with its line end."""
    return json.dumps(result.to_dict(), ensure_ascii=False, separators=(",", ":")) + "\n"
