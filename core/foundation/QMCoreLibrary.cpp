// The core framework library; its code lives in the feature folders beside this file.
