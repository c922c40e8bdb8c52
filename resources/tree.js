// The tree script is written in its own issue.
